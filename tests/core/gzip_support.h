/*
 * Packs a byte string into a single gzip member with one deflate call, throwing std::runtime_error
 * when zlib refuses.
 */
#pragma once

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace korvex::test_util {

// One gzip member holding bytes, as gzip(1) writes it.
inline std::string gzipMember(std::string_view bytes, int level = Z_DEFAULT_COMPRESSION) {
  z_stream zs{};
  // Window bits 15 plus 16 ask zlib for a gzip header and trailer around the data.
  if (deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // The bound needs the initialised stream; a buffer this large lets a single Z_FINISH call
  // complete.
  std::string out(deflateBound(&zs, bytes.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

}  // namespace korvex::test_util
