#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/offset_list.h"

namespace korvex {

// One hidden list of the statistics: text rows in the order appended. The
// rows share one buffer and their ends take 2 bytes each (data/offset_list.h):
// most rows are a few digits, and a list has a row per player.
class TextList {
 public:
  void append(std::string_view text) {
    text_.append(text);
    ends_.push_back(text_.size());
  }
  // A count in decimal, as std::to_string writes it.
  void appendCount(std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  // Counts in decimal, a row each, as appendCount writes them: count(i)
  // for i below n. Their digits and ends are written a block at a time
  // through pointers, those of counts below 100 (most of them) without
  // to_chars: a list of millions of counts spends more on checking its
  // text and ends for each row than on the digits.
  template <class CountOf>
  void appendCounts(std::size_t n, const CountOf& count) {
    constexpr std::size_t kCountBytes = 20;  // "-9223372036854775808"
    constexpr std::size_t kBlock = 256;
    char digits[kBlock * kCountBytes];
    std::size_t ends[kBlock];
    for (std::size_t first = 0; first < n; first += kBlock) {
      const std::size_t last = std::min(n, first + kBlock);
      char* at = digits;
      const std::size_t begin = text_.size();
      for (std::size_t i = first; i < last; ++i) {
        const auto value = static_cast<std::int64_t>(count(i));
        const auto asUnsigned = static_cast<std::uint64_t>(value);  // past 99 when below 0
        if (asUnsigned < 10) {
          *at++ = static_cast<char>('0' + asUnsigned);
        } else if (asUnsigned < 100) {
          at[0] = static_cast<char>('0' + asUnsigned / 10);
          at[1] = static_cast<char>('0' + asUnsigned % 10);
          at += 2;
        } else {
          at = std::to_chars(at, at + kCountBytes, value).ptr;
        }
        ends[i - first] = begin + static_cast<std::size_t>(at - digits);
      }
      text_.append(digits, static_cast<std::size_t>(at - digits));
      ends_.append(std::span<const std::size_t>(ends, last - first));
    }
  }
  std::size_t count() const { return ends_.size(); }
  std::string_view row(std::size_t r) const {
    const std::size_t begin = r == 0 ? 0 : ends_[r - 1];
    return std::string_view(text_).substr(begin, ends_[r] - begin);
  }
  // Room for this many rows of this many bytes in all, so that a list of
  // millions of rows is written once into its memory, not copied as it grows.
  void reserve(std::size_t rows, std::size_t bytes) {
    ends_.reserve(rows);
    text_.reserve(bytes);
  }
  std::size_t bytes() const { return text_.size(); }
  void clear() {
    text_.clear();
    ends_.clear();
  }

 private:
  std::string text_;
  OffsetList<16> ends_;
};

// The eleven parallel lists that carry player rows, team totals and the
// separator row from the statistics stage to the report.
struct StatisticsLists {
  TextList lstName;
  TextList lstFrags;
  TextList lstDeaths;
  TextList lstSuicides;
  TextList lstFlagGrabs;
  TextList lstFCDefends;
  TextList lstFlagCaptures;
  TextList lstFlagDefends;
  TextList lstBaseDefends;
  TextList lstFCKills;
  TextList lstSentKill;

  static constexpr std::size_t kColumnCount = 11;

  // The lists in column order: lstName first, lstSentKill last.
  std::array<TextList*, kColumnCount> columns() {
    return {&lstName,         &lstFrags,       &lstDeaths,      &lstSuicides,
            &lstFlagGrabs,    &lstFCDefends,   &lstFlagCaptures, &lstFlagDefends,
            &lstBaseDefends,  &lstFCKills,     &lstSentKill};
  }
  std::array<const TextList*, kColumnCount> columns() const {
    return {&lstName,         &lstFrags,       &lstDeaths,      &lstSuicides,
            &lstFlagGrabs,    &lstFCDefends,   &lstFlagCaptures, &lstFlagDefends,
            &lstBaseDefends,  &lstFCKills,     &lstSentKill};
  }

  // Appends one statistics row: one cell to each list, in column order.
  void appendRow(const std::array<std::string, kColumnCount>& cells);

  std::size_t count() const { return lstName.count(); }
  void clear();
};

}  // namespace korvex
