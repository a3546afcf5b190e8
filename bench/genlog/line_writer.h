#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace genlog {

// Collects lines in a large buffer and hands it to the file in big writes;
// every line ends with CR LF, as the game client writes them.
class LineWriter {
 public:
  explicit LineWriter(std::FILE* file) : file_(file) {
    buffer_.reserve(kFlushAt + 4096);
  }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // The pieces of one line, then endLine().
  LineWriter& operator<<(std::string_view piece) {
    buffer_.append(piece);
    bytes_ += piece.size();
    return *this;
  }

  void endLine() {
    buffer_.append("\r\n");
    bytes_ += 2;
    ++lines_;
    if (buffer_.size() >= kFlushAt) flush();
  }

  unsigned long long lines() const { return lines_; }
  unsigned long long bytes() const { return bytes_; }

  // Writes out what is buffered; false once any write has failed.
  bool flush() {
    if (!error_.empty()) return false;
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      error_ = std::strerror(errno);
    }
    buffer_.clear();
    return error_.empty();
  }

  // Why the first failed write failed; empty while all went well.
  const std::string& error() const { return error_; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;

  std::FILE* file_;
  std::string buffer_;
  unsigned long long lines_ = 0;
  unsigned long long bytes_ = 0;
  std::string error_;
};

}  // namespace genlog
