#pragma once

// Helpers for the table, loading and recognition tests: a scratch directory
// that cleans up after itself, whole-file reads and writes, a message sink
// that remembers what it was shown, and a look at a table's rows.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/temp_dir.h"
#include "data/table.h"
#include "io/messages.h"

namespace korvex::test_loading {

using ScratchDir = test_util::TempDir;
using test_util::readBytes;
using test_util::writeBytes;

class RecordingSink : public MessageSink {
 public:
  void showMessage(const Message& message) override { shown.push_back(message); }
  std::vector<Message> shown;
};

inline std::vector<std::string> rowsOf(const Table& table) {
  std::vector<std::string> rows;
  for (std::size_t r = 0; r < table.count(); ++r) rows.emplace_back(table.row(r));
  return rows;
}

// Where two long texts or row lists part, for a failure message that stays
// short; empty when they are equal.
inline std::string firstDifference(std::string_view got, std::string_view want) {
  if (got == want) return {};
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) +
         ", first difference at byte " + std::to_string(at) + ": got \"" +
         std::string(got.substr(at, 40)) + "\", want \"" + std::string(want.substr(at, 40)) + "\"";
}

inline std::string firstDifference(const std::vector<std::string>& got,
                                   const std::vector<std::string>& want) {
  if (got == want) return {};
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return "counts " + std::to_string(got.size()) + " and " + std::to_string(want.size()) +
         ", first difference at row " + std::to_string(at) + ": got \"" +
         (at < got.size() ? got[at] : "(none)") + "\", want \"" +
         (at < want.size() ? want[at] : "(none)") + "\"";
}

}  // namespace korvex::test_loading
