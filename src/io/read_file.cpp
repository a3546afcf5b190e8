#include "io/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "io/parallel.h"
#include "io/text_file.h"

namespace korvex {
namespace {

constexpr std::size_t kMinimumBytesPerPiece = 4 << 20;

// Reads [offset, offset + length) of the file through a handle of its own;
// returns how many bytes arrived, and the error, if any.
std::size_t readRange(const std::filesystem::path& path, char* into, std::size_t offset,
                      std::size_t length, int& error) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = errno != 0 ? errno : EIO;
    return 0;
  }
  std::size_t got = 0;
  errno = 0;
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0) {
    got = std::fread(into, 1, length, file);
    if (got < length && std::ferror(file)) error = errno != 0 ? errno : EIO;
  } else {
    error = errno != 0 ? errno : EIO;
  }
  std::fclose(file);
  return got;
}

// Reads what `file` still holds after `bytes`, growing the buffer only when
// more arrives than the room left: a file that kept its size is not copied.
int readRest(std::FILE* file, Bytes& bytes, std::size_t capacity) {
  for (;;) {
    char probe[4096];
    char* into = bytes.data.get() + bytes.size;
    std::size_t room = capacity - bytes.size;
    if (room == 0) {
      into = probe;
      room = sizeof probe;
    }
    errno = 0;
    const std::size_t got = std::fread(into, 1, room, file);
    if (got == 0) return std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    if (into == probe) {
      capacity = std::max<std::size_t>(65536, capacity * 2);
      auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
      if (bytes.size > 0) std::memcpy(bigger.get(), bytes.data.get(), bytes.size);
      std::memcpy(bigger.get() + bytes.size, probe, got);
      bytes.data = std::move(bigger);
    }
    bytes.size += got;
  }
}

}  // namespace

ReadResult readWholeFile(const std::filesystem::path& path) {
  ReadResult result;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    result.status = ReadResult::Status::Missing;
    result.reason = errnoReason(ENOENT);
    return result;
  }
  if (std::filesystem::is_directory(status)) {
    result.status = ReadResult::Status::Unreadable;
    result.reason = errnoReason(EISDIR);
    return result;
  }

  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    result.status = ReadResult::Status::Unreadable;
    result.reason = errnoReason(errno != 0 ? errno : EIO);
    return result;
  }
  // The size is only a hint: whatever the file does meanwhile, the read goes
  // on to its end.
  std::size_t hint = 0;
  if (std::filesystem::is_regular_file(status)) {
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec) hint = static_cast<std::size_t>(size);
  }
  Bytes& bytes = result.bytes;
  std::size_t capacity = hint;
  bytes.data = std::make_unique_for_overwrite<char[]>(capacity);
  int error = 0;
  const std::size_t pieces = pieceCount(hint, kMinimumBytesPerPiece);
  if (pieces > 1) {
    std::vector<int> errors(pieces, 0);
    std::vector<std::size_t> got(pieces, 0);
    const auto first = [&](std::size_t i) { return hint * i / pieces; };
    forEachPiece(pieces, [&](std::size_t i) {
      got[i] = readRange(path, bytes.data.get() + first(i), first(i), first(i + 1) - first(i), errors[i]);
    });
    bool whole = true;
    for (std::size_t i = 0; i < pieces; ++i) {
      whole = whole && errors[i] == 0 && got[i] == first(i + 1) - first(i);
      if (error == 0) error = errors[i];
    }
    if (whole) {
      bytes.size = hint;
      std::fseek(file, static_cast<long>(hint), SEEK_SET);
    }
    // A file that shrank meanwhile is read again from its start.
  }
  if (error == 0) error = readRest(file, bytes, capacity);
  std::fclose(file);
  if (error != 0) {
    result.status = ReadResult::Status::Unreadable;
    result.reason = errnoReason(error);
    result.bytes = {};
  }
  return result;
}

}  // namespace korvex
