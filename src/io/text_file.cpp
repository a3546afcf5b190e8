#include "io/text_file.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace korvex {
namespace {

constexpr std::size_t kWriteBuffer = 1 << 20;

}  // namespace

std::string errnoReason(int error) { return std::generic_category().message(error); }

LineFile::LineFile(const std::filesystem::path& path) : path_(path) {
  errno = 0;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    fail(errno != 0 ? errno : EIO);
    return;
  }
  // Lines collect in buffer_; stdio's own buffer would only copy them again.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  buffer_.reserve(kBufferSize);
}

LineFile::~LineFile() { close(); }

void LineFile::flush() {
  writeOut(buffer_);
  buffer_.clear();
}

void LineFile::writeOut(std::string_view bytes) {
  if (file_ == nullptr || error_ || bytes.empty()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(errno != 0 ? errno : EIO);
}

void LineFile::fail(int error) {
  if (!error_) error_.reason = errnoReason(error);
}

FileError LineFile::close() {
  if (file_ != nullptr) {
    flush();
    errno = 0;
    if (std::fclose(file_) != 0) fail(errno != 0 ? errno : EIO);
    file_ = nullptr;
  }
  return error_;
}

FileError writeFileAtomically(const std::filesystem::path& path, std::string_view text) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return {errnoReason(EISDIR)};

  std::random_device seed;
  std::mt19937_64 random(seed());
  std::filesystem::path temp;
  std::FILE* file = nullptr;
  int openError = 0;
  for (int attempt = 0; attempt < 16 && file == nullptr; ++attempt) {
    temp = path;
    temp += ".tmp" + std::to_string(random() % 1000000000);
    errno = 0;
    // "x": never reuse a file that happens to exist under the temporary name.
    file = std::fopen(temp.c_str(), "wbx");
    openError = errno;
    if (file == nullptr && openError != EEXIST) break;
  }
  if (file == nullptr) return {errnoReason(openError != 0 ? openError : EIO)};

  std::setvbuf(file, nullptr, _IOFBF, kWriteBuffer);
  int writeError = 0;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) writeError = errno ? errno : EIO;
  errno = 0;
  if (std::fclose(file) != 0 && writeError == 0) writeError = errno ? errno : EIO;
  if (writeError == 0) {
    std::filesystem::rename(temp, path, ec);
    if (ec) writeError = ec.value();
  }
  if (writeError != 0) {
    std::filesystem::remove(temp, ec);
    return {errnoReason(writeError)};
  }
  return {};
}

}  // namespace korvex
