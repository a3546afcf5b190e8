#pragma once

#include <string>
#include <string_view>

#include "io/read_file.h"

namespace korvex {

// Whether bytes begin with the gzip signature.
inline bool isGzip(std::string_view bytes) {
  return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b';
}

struct GunzipResult {
  Bytes bytes;        // the decompressed content
  std::string error;  // empty on success; otherwise why the data cannot be read
};

// Decompresses gzip data of one or more members, as gzip writes them when
// files are concatenated, of any size. Zero bytes after the last member are
// padding; anything else there, damaged or truncated data is an error.
GunzipResult gunzip(std::string_view compressed);

}  // namespace korvex
