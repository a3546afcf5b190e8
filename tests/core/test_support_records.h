#pragma once

// Helpers for the roster, team, statistics and report tests: filling a Form1
// (or the reference analysis's LiteralForm, which has tables of the same
// names) from kill records, flag events and sentry rows, reading its tables back,
// a progress bar that remembers what it was told, and random small record
// sets drawn from a tiny alphabet so that names often contain one another.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/form1.h"
#include "io/progress.h"

namespace korvex::test_records {

using Rows = std::vector<std::string>;

struct KillRecord {
  std::string killer;
  std::string victim;
  std::string method;
  bool operator==(const KillRecord&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const KillRecord& record) {
  return out << "(" << record.killer << " | " << record.victim << " | " << record.method << ")";
}

struct FlagEvent {
  std::string player;
  std::string label;
};

template <class TableT>
void addRows(TableT& table, const Rows& rows) {
  for (const std::string& row : rows) table.append(row);
}

template <class Form>
void addKills(Form& form, const std::vector<KillRecord>& kills) {
  for (const KillRecord& kill : kills) {
    form.List2.append(kill.killer);
    form.List3.append(kill.victim);
    form.List4.append(kill.method);
  }
}

template <class Form>
void addFlags(Form& form, const std::vector<FlagEvent>& flags) {
  for (const FlagEvent& flag : flags) {
    form.List5.append(flag.player);
    form.List6.append(flag.label);
  }
}

template <class TableT>
Rows rowsOf(const TableT& table) {
  Rows rows;
  for (std::size_t r = 0; r < table.count(); ++r) rows.emplace_back(table.row(r));
  return rows;
}

template <class Form>
std::vector<KillRecord> killsOf(const Form& form) {
  std::vector<KillRecord> kills;
  for (std::size_t k = 0; k < form.List2.count(); ++k) {
    kills.push_back({std::string(form.List2.row(k)), std::string(form.List3.row(k)),
                     std::string(form.List4.row(k))});
  }
  return kills;
}

// Remembers every call in order, as "maximum 350", "value 30", "visible 1".
class RecordingProgress : public Progress {
 public:
  void setVisible(bool visible) override { calls.push_back("visible " + std::to_string(visible)); }
  void setMaximum(std::int64_t maximum) override {
    maximum_ = maximum;
    calls.push_back("maximum " + std::to_string(maximum));
  }
  std::int64_t maximum() const override { return maximum_; }
  void setValue(std::int64_t value) override { calls.push_back("value " + std::to_string(value)); }

  std::vector<std::string> calls;

 private:
  std::int64_t maximum_ = 100;
};

// Random material for comparing a stage with the plain loops it stands for.
class RandomRecords {
 public:
  explicit RandomRecords(std::uint32_t seed) : random_(seed) {}

  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

  template <class T>
  const T& pick(const std::vector<T>& from) { return from[below(from.size())]; }

  // "", "a", "ab", "aaaa", ...: over two letters, so that one text is
  // often contained in another.
  std::string tinyText(std::size_t maxLength) {
    std::string text(below(maxLength + 1), 'a');
    for (char& c : text) c = chance(50) ? 'a' : 'b';
    return text;
  }

  // Flag labels: the twelve real ones and some that test the matching rules:
  // no team word, both team words, two kinds, a kind inside another word.
  std::string flagLabel() {
    static const std::vector<std::string> labels = {
        "Flag Defense (Red)",  "Flag Defense (Blue)", "Base Defense (Red)", "Base Defense (Blue)",
        "FC Frag (Red)",       "FC Frag (Blue)",      "FC Defense (Red)",   "FC Defense (Blue)",
        "Flag Grab (Red)",     "Flag Grab (Blue)",    "Flag Capture (Red)", "Flag Capture (Blue)",
        "Flag Grab",           "FC Frag",             "Flag Capture (Red) Blue",
        "Flag Defense FC Defense (Blue)",             "Base Defense (Green)", "Red",
        "",                    "xFlag Grabx (Red)"};
    return pick(labels);
  }

 private:
  std::mt19937 random_;
};

}  // namespace korvex::test_records
