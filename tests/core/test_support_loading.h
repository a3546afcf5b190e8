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

#include "data/table.h"
#include "io/messages.h"

namespace korvex::test_loading {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view tag) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto candidate = base / ("korvex-" + std::string(tag) + "-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) {
        path_ = std::move(candidate);
        return;
      }
    }
    throw std::runtime_error("cannot create a scratch directory under " + base.string());
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RecordingSink : public MessageSink {
 public:
  void showMessage(const Message& message) override { shown.push_back(message); }
  std::vector<Message> shown;
};

inline std::vector<std::string> rowsOf(const Table& table) {
  return {table.rows().begin(), table.rows().end()};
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
