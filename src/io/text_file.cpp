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

LineFile::LineFile(const std::filesystem::path& path) : path_(path) { open("wb"); }

LineFile::LineFile(const std::filesystem::path& path, std::uint64_t offset) : path_(path) {
  open("r+b");
  errno = 0;
  if (file_ != nullptr && std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
    fail(errno != 0 ? errno : EIO);
  }
}

void LineFile::open(const char* mode) {
  errno = 0;
  file_ = std::fopen(path_.c_str(), mode);
  if (file_ == nullptr) {
    fail(errno != 0 ? errno : EIO);
    return;
  }
  // Lines collect in buffer_; stdio's own buffer would only copy them again.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  buffer_.reserve(kBufferSize);
}

LineFile::~LineFile() { close(); }

void LineFile::fail(int error) {
  if (!error_) error_.reason = errnoReason(error);
}

void LineFile::flush() {
  if (file_ != nullptr && !error_ && !buffer_.empty()) {
    errno = 0;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      fail(errno != 0 ? errno : EIO);
    }
  }
  buffer_.clear();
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

FileError createEmptyFile(const std::filesystem::path& path) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return {errnoReason(errno != 0 ? errno : EIO)};
  std::fclose(file);
  return {};
}

AtomicFile::AtomicFile(const std::filesystem::path& path) : path_(path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    fail(EISDIR);
    return;
  }
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 16 && file_ == nullptr; ++attempt) {
    temp_ = path;
    temp_ += ".tmp" + std::to_string(random() % 1000000000);
    errno = 0;
    // "x": never take over a file that happens to have the temporary name.
    file_ = std::fopen(temp_.c_str(), "wbx");
    if (file_ == nullptr && errno != EEXIST) break;
  }
  if (file_ == nullptr) {
    fail(errno != 0 ? errno : EIO);
    temp_.clear();
    return;
  }
  std::setvbuf(file_, nullptr, _IOFBF, kWriteBuffer);
}

AtomicFile::~AtomicFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!temp_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
}

void AtomicFile::fail(int error) {
  if (!error_) error_.reason = errnoReason(error);
}

void AtomicFile::write(std::string_view bytes) {
  if (file_ == nullptr || error_ || bytes.empty()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(errno != 0 ? errno : EIO);
}

FileError AtomicFile::commit() {
  if (file_ != nullptr) {
    errno = 0;
    if (std::fclose(file_) != 0) fail(errno != 0 ? errno : EIO);
    file_ = nullptr;
  }
  if (!error_) {
    std::error_code ec;
    std::filesystem::rename(temp_, path_, ec);
    if (ec) {
      fail(ec.value());
    } else {
      temp_.clear();
    }
  }
  return error_;
}


}  // namespace korvex
