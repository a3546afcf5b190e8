#include "recognition/kill_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "data/name_join.h"
#include "io/parallel.h"
#include "recognition/line_recognizer.h"

namespace korvex {
namespace {

constexpr std::size_t kMinimumRowsPerPiece = 32 * 1024;
// From this many cores on, the other tables join beside the kill names on a
// thread of their own rather than as a piece of the first join.
constexpr std::size_t kCoresForTablesOfTheirOwn = 4;

// Recognises every row of List1, pieces of the table side by side.
std::vector<RecognizedLines> recogniseRows(const Table& list1) {
  const std::size_t n = list1.count();
  const std::size_t pieces = pieceCount(n, kMinimumRowsPerPiece);
  std::vector<RecognizedLines> runs(pieces);
  forEachPiece(pieces, [&](std::size_t piece) {
    LineRecognizer recognizer;
    const std::size_t first = n * piece / pieces;
    recognizer.recogniseAll(list1, first, n * (piece + 1) / pieces, runs[piece]);
  });
  return runs;
}

// The copies of the later runs' columns into the rows set aside for them in
// their tables: gathered for every column, then made side by side.
class LaterRunCopies {
 public:
  void add(std::function<void()> copy) { copies_.push_back(std::move(copy)); }
  // A map from a run's numbers to its table's, kept until the copies are
  // made. Its rows are left unwritten: the join writes each, side by side.
  CodeVector& newMap(std::size_t rows) {
    CodeVector& map = maps_.emplace_back();
    map.growUninitialized(rows);
    return map;
  }
  void make() {
    forEachPiece(copies_.size(), [&](std::size_t i) { copies_[i](); });
    copies_.clear();
    maps_.clear();
  }

 private:
  std::vector<std::function<void()>> copies_;
  std::deque<CodeVector> maps_;  // a deque: a map stays where it is as more come
};

// Appends one column of every run to its table, in run order. An empty
// table takes the first run's column over whole; the later ones are copied
// into rows set aside.
void appendColumn(Table& table, std::vector<RecognizedLines>& runs, RowVector RecognizedLines::*column,
                  LaterRunCopies& copies) {
  std::size_t first = 0;
  if (table.count() == 0 && !runs.empty()) {
    table.appendStored(std::move(runs[0].*column));
    first = 1;
  }
  if (first == runs.size()) return;
  std::size_t total = 0;
  for (std::size_t i = first; i < runs.size(); ++i) total += (runs[i].*column).size();
  const std::span<std::string_view> rows = table.appendForFill(total);
  std::size_t at = 0;
  for (std::size_t i = first; i < runs.size(); ++i) {
    RowVector& from = runs[i].*column;
    copies.add([&from, to = rows.begin() + static_cast<std::ptrdiff_t>(at)] {
      std::copy(from.begin(), from.end(), to);
      from = {};
    });
    at += from.size();
  }
}

// A column of the kill table that numbers its rows, and where each run
// keeps the numbers for it.
struct NumberedColumn {
  Table& table;
  CodeVector RecognizedLines::*codes;
};

// Appends numbered columns of every run to their tables, in run order; the
// tables number their rows in `names`, the runs in runNames. Each run's
// distinct names join `names` (giving the map from the run's numbers to
// theirs), then the numbers are carried over into rows set aside. While
// `names` is empty, the tables take the first run's names and numbers over
// whole. beside(), when given, runs once meanwhile, on one of the threads
// that join the first later run's names (it must touch neither `names`
// nor those members of the runs).
void appendNumbered(NameIds& names, NameIds RecognizedLines::*runNames,
                    std::span<const NumberedColumn> columns, std::vector<RecognizedLines>& runs,
                    LaterRunCopies& copies, const std::function<void()>& beside = {}) {
  std::size_t first = 0;
  if (!runs.empty() && names.size() == 0) {
    names = std::move(runs[0].*runNames);
    for (const NumberedColumn& column : columns) column.table.appendCodes(std::move(runs[0].*column.codes));
    first = 1;
  }
  // The later runs' names join by their text alone: their own look-up slots
  // go before the table grows to take them in.
  for (std::size_t i = first; i < runs.size(); ++i) (runs[i].*runNames).releaseLookup();
  bool besideDone = !beside;
  std::size_t laterNames = 0;  // in the runs after the one joining
  for (std::size_t i = first; i < runs.size(); ++i) laterNames += (runs[i].*runNames).size();
  std::vector<const CodeVector*> toTables(runs.size());
  for (std::size_t i = first; i < runs.size(); ++i) {
    NameIds& run = runs[i].*runNames;
    CodeVector& map = copies.newMap(run.size());
    laterNames -= run.size();
    NameJoin join(names, run, map.data(), laterNames);
    const std::size_t extra = besideDone ? 0 : 1;
    forEachPiece(join.pieces() + extra, [&](std::size_t p) {
      if (p < extra) {
        beside();
      } else {
        join.piece(p - extra);
      }
    });
    besideDone = true;
    join.finish();
    toTables[i] = &map;
    run = NameIds();
  }
  if (!besideDone) beside();
  if (first == runs.size()) return;
  // A table that keeps its numbers in bytes goes on so when every later
  // run's names number below 256 in it.
  bool numbersFitBytes = true;
  for (std::size_t i = first; i < runs.size(); ++i) {
    const CodeVector& map = *toTables[i];
    numbersFitBytes = numbersFitBytes && std::all_of(map.begin(), map.end(), [](std::uint32_t n) { return n <= UINT8_MAX; });
  }
  for (const NumberedColumn& column : columns) {
    std::size_t total = 0;
    for (std::size_t i = first; i < runs.size(); ++i) total += (runs[i].*column.codes).size();
    const auto copyInto = [&](const auto rows) {
      std::size_t at = 0;
      for (std::size_t i = first; i < runs.size(); ++i) {
        CodeVector& from = runs[i].*column.codes;
        copies.add([&from, &map = *toTables[i], to = rows.begin() + static_cast<std::ptrdiff_t>(at)] {
          using Number = typename decltype(rows)::value_type;
          std::transform(from.begin(), from.end(), to, [&](std::uint32_t id) { return static_cast<Number>(map[id]); });
          from = {};
        });
        at += from.size();
      }
    };
    if (numbersFitBytes && column.table.keepsCodesInBytes()) {
      copyInto(column.table.appendByteCodesForFill(total));
    } else {
      copyInto(column.table.appendCodesForFill(total));
    }
  }
}

}  // namespace

List1Sweep RecordEvents(Form1& form) {
  // Rows recognised while they were loaded are not recognised again.
  const bool recognizedAhead = form.recognizedAhead.covers(form.List1);
  std::vector<RecognizedLines> runs = form.recognizedAhead.take();
  if (!recognizedAhead) runs = recogniseRows(form.List1);
  for (RecognizedLines& run : runs) run.settle();

  // The records follow the rows already in the tables, in line order.
  // Killers and victims share their names; the other columns have names of their own.
  // The kill names' tables are joined beside the others': with millions of
  // names the kill names take longest, and the two touch neither the same
  // tables nor the same members of the runs. Beside the kill names, too, the
  // flag-event index is worked out once its tables are complete, when some
  // names join the kill names' table: the analysis reads it next. With no
  // join to run beside, it waits for buildIndexes, after List1's sweep has
  // begun to give back the rows' room (with millions of lines, megabytes
  // that would otherwise be held under the index's own). The names of a
  // later run join the kill names on every core, the other tables taking
  // one of them for a while (on many cores, a thread of their own). The
  // later runs' columns are copied all at once, side by side.
  const bool namesJoin = runs.size() > 1 || (!runs.empty() && form.killNames.size() != 0);
  LaterRunCopies killCopies, otherCopies;
  const auto otherTables = [&] {
    const NumberedColumn methods[] = {{form.List4, &RecognizedLines::methods}};
    appendNumbered(form.killMethods, &RecognizedLines::methodNames, methods, runs, otherCopies);
    const NumberedColumn flagPlayers[] = {{form.List5, &RecognizedLines::flagPlayers}};
    appendNumbered(form.flagPlayerNames, &RecognizedLines::flagPlayerNames, flagPlayers, runs, otherCopies);
    const NumberedColumn flagLabels[] = {{form.List6, &RecognizedLines::flagLabels}};
    appendNumbered(form.flagLabelNames, &RecognizedLines::flagLabelNames, flagLabels, runs, otherCopies);
    appendColumn(form.List10, runs, &RecognizedLines::sentries, otherCopies);
    otherCopies.make();
    if (namesJoin) form.flagEventIndex();
  };
  const NumberedColumn names[] = {{form.List2, &RecognizedLines::killers},
                                  {form.List3, &RecognizedLines::victims}};
  if (namesJoin && availableCores() >= kCoresForTablesOfTheirOwn) {
    // On many cores the other tables take a thread of their own for as long
    // as all the later runs' kill names join and their columns are copied,
    // not a piece of the first join only: that join would wait for them
    // with every other thread idle, and the later joins after it.
    BackgroundTask others(otherTables);
    appendNumbered(form.killNames, &RecognizedLines::names, names, runs, killCopies);
    killCopies.make();
    others.wait();
  } else {
    appendNumbered(form.killNames, &RecognizedLines::names, names, runs, killCopies, otherTables);
    killCopies.make();
  }
  return List1Sweep(std::move(runs));
}

void List1Sweep::operator()(Table& list1) {
  // Recognised rows leave List1, and so do rows that were empty. Most rows
  // were recognised: the others are found by the zero bytes among the
  // marks, many at a time.
  // Room for them all at once: grown step by step, the list would fault in
  // fresh pages at each step.
  std::size_t unmarked = 0;
  for (const RecognizedLines& run : runs_) {
    unmarked += static_cast<std::size_t>(std::count(run.recognised.begin(), run.recognised.end(), 0));
  }
  std::vector<std::size_t> kept;
  kept.reserve(unmarked);
  std::size_t first = 0;
  for (const RecognizedLines& run : runs_) {
    const std::uint8_t* const marks = run.recognised.data();
    const std::size_t rows = run.rows();
    for (std::size_t at = 0; at < rows; ++at) {
      const void* zero = std::memchr(marks + at, 0, rows - at);
      if (zero == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - marks);
      if (!list1.row(first + at).empty()) kept.push_back(first + at);
    }
    first += rows;
  }
  list1.keepOnly(kept);
  // What the rules made of the rows goes with the sweep: no stage after it reads it.
  runs_ = std::vector<RecognizedLines>();
}

}  // namespace korvex
