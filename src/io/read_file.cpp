#include "io/read_file.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "io/text_file.h"

namespace korvex {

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
  // The size is only a hint: read on until the end, whatever the file does.
  std::size_t size = 0;
  if (std::filesystem::is_regular_file(status)) {
    const auto hint = std::filesystem::file_size(path, ec);
    if (!ec) size = static_cast<std::size_t>(hint);
  }
  std::string& text = result.text;
  text.resize(size + 1);
  std::size_t filled = 0;
  int error = 0;
  for (;;) {
    if (filled == text.size()) text.resize(text.size() < 65536 ? 65536 : text.size() * 2);
    errno = 0;
    const std::size_t got = std::fread(text.data() + filled, 1, text.size() - filled, file);
    filled += got;
    if (got == 0) {
      if (std::ferror(file)) error = errno != 0 ? errno : EIO;
      break;
    }
  }
  std::fclose(file);
  text.resize(filled);
  if (error != 0) {
    result.status = ReadResult::Status::Unreadable;
    result.reason = errnoReason(error);
    result.text.clear();
  }
  return result;
}

}  // namespace korvex
