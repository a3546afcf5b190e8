#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace korvex {

// Appends one row of a report to a text through a pointer: the room for the
// longest row it can be is made at once, the parts are copied in, and the
// text is cut back to what was written when the writer goes. A report of
// millions of rows otherwise spends more on checking and growing its text
// for each of a row's dozen parts than on copying them.
//
// Threads: as the text it appends to.
class RowWriter {
 public:
  // The most bytes a count takes in decimal ("-9223372036854775808").
  static constexpr std::size_t kCountBytes = 20;

  // Room for at most `most` bytes after what out holds.
  RowWriter(std::string& out, std::size_t most) : out_(out) {
    const std::size_t begin = out.size();
    out.resize(begin + most);
    at_ = out.data() + begin;
  }
  ~RowWriter() { out_.resize(static_cast<std::size_t>(at_ - out_.data())); }
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  void put(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  // As std::to_string writes it.
  void putCount(std::int64_t value) { at_ = std::to_chars(at_, at_ + kCountBytes, value).ptr; }

 private:
  std::string& out_;
  char* at_;
};

}  // namespace korvex
