#include "io/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace korvex {
namespace {

// zlib counts in unsigned int: larger inputs and outputs go through in steps.
constexpr std::size_t kStep = std::size_t{1} << 30;
// Deflate never compresses better than about 1032 to 1.
constexpr std::size_t kMaximumRatio = 1032;

// A first guess of the decompressed size: gzip's trailer holds the size of
// the last member, modulo 4 GiB, which is exact for the usual single member.
std::size_t expectedSize(std::string_view compressed) {
  const std::size_t floor = std::max<std::size_t>(65536, compressed.size() * 4);
  if (compressed.size() < 18) return floor;
  const auto* tail = reinterpret_cast<const unsigned char*>(compressed.data() + compressed.size() - 4);
  const std::size_t stated = std::size_t{tail[0]} | std::size_t{tail[1]} << 8 |
                             std::size_t{tail[2]} << 16 | std::size_t{tail[3]} << 24;
  if (stated == 0 || stated / kMaximumRatio > compressed.size()) return floor;
  return stated + 1;  // room to see the end without growing
}

void grow(Bytes& bytes, std::size_t& capacity) {
  capacity = std::max<std::size_t>(65536, capacity * 2);
  auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
  if (bytes.size > 0) std::memcpy(bigger.get(), bytes.data.get(), bytes.size);
  bytes.data = std::move(bigger);
}

bool onlyZeros(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

class Inflater {
 public:
  Inflater() { ok_ = inflateInit2(&stream_, 15 + 16) == Z_OK; }  // 16: gzip framing
  ~Inflater() {
    if (ok_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool ok() const { return ok_; }
  z_stream& stream() { return stream_; }
  std::string message(std::string_view what) const {
    return stream_.msg != nullptr ? std::string(what) + " (" + stream_.msg + ")" : std::string(what);
  }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

}  // namespace

GunzipResult gunzip(std::string_view compressed) {
  GunzipResult result;
  Inflater inflater;
  if (!inflater.ok()) {
    result.error = "cannot start decompressing (out of memory)";
    return result;
  }
  z_stream& zs = inflater.stream();
  Bytes& out = result.bytes;
  std::size_t capacity = expectedSize(compressed);
  out.data = std::make_unique_for_overwrite<char[]>(capacity);

  const auto* const input = reinterpret_cast<const unsigned char*>(compressed.data());
  std::size_t consumed = 0;  // input bytes handed to zlib and used
  for (;;) {
    if (out.size == capacity) grow(out, capacity);
    const std::size_t inStep = std::min(kStep, compressed.size() - consumed);
    const std::size_t outStep = std::min(kStep, capacity - out.size);
    zs.next_in = const_cast<unsigned char*>(input + consumed);
    zs.avail_in = static_cast<uInt>(inStep);
    zs.next_out = reinterpret_cast<unsigned char*>(out.data.get() + out.size);
    zs.avail_out = static_cast<uInt>(outStep);
    const int status = inflate(&zs, Z_NO_FLUSH);
    consumed += inStep - zs.avail_in;
    out.size += outStep - zs.avail_out;

    if (status == Z_STREAM_END) {
      const std::string_view rest = compressed.substr(consumed);
      if (onlyZeros(rest)) return result;
      if (!isGzip(rest)) {
        result.error = "the gzip data is followed by bytes that are not gzip data";
        break;
      }
      inflateReset(&zs);  // the next member
      continue;
    }
    if (status == Z_OK) continue;
    if (status == Z_BUF_ERROR && zs.avail_out == 0) continue;  // room is made above
    if (status == Z_BUF_ERROR && consumed == compressed.size()) {
      result.error = "the gzip data is truncated";
    } else if (status == Z_MEM_ERROR) {
      result.error = "out of memory";
    } else {
      result.error = inflater.message("the gzip data is damaged");
    }
    break;
  }
  result.bytes = {};
  return result;
}

}  // namespace korvex
