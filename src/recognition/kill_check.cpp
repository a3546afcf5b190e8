#include "recognition/kill_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "io/parallel.h"
#include "recognition/line_recognizer.h"

namespace korvex {
namespace {

constexpr std::size_t kMinimumRowsPerPiece = 32 * 1024;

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

// Appends one column of every run to its table, in run order. An empty
// table takes the first run's column over whole; the later ones are copied
// side by side into rows set aside.
void appendColumn(Table& table, std::vector<RecognizedLines>& runs, RowVector RecognizedLines::*column) {
  std::size_t first = 0;
  if (table.count() == 0 && !runs.empty()) {
    table.appendStored(std::move(runs[0].*column));
    first = 1;
  }
  if (first == runs.size()) return;
  std::vector<std::size_t> at(runs.size() + 1, 0);
  for (std::size_t i = first; i < runs.size(); ++i) at[i + 1] = at[i] + (runs[i].*column).size();
  const std::span<std::string_view> rows = table.appendForFill(at.back());
  forEachPiece(runs.size() - first, [&](std::size_t piece) {
    const std::size_t i = first + piece;
    const RowVector& from = runs[i].*column;
    std::copy(from.begin(), from.end(), rows.begin() + static_cast<std::ptrdiff_t>(at[i]));
    runs[i].*column = {};
  });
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
// theirs), then the numbers are carried over side by side into rows set
// aside. While `names` is empty, the tables take the first run's names and
// numbers over whole.
void appendNumbered(NameIds& names, NameIds RecognizedLines::*runNames,
                    std::span<const NumberedColumn> columns, std::vector<RecognizedLines>& runs) {
  std::size_t first = 0;
  if (!runs.empty() && names.size() == 0) {
    names = std::move(runs[0].*runNames);
    for (const NumberedColumn& column : columns) column.table.appendCodes(std::move(runs[0].*column.codes));
    first = 1;
  }
  if (first == runs.size()) return;
  std::vector<std::vector<std::uint32_t>> toTables(runs.size());
  for (std::size_t i = first; i < runs.size(); ++i) {
    NameIds& run = runs[i].*runNames;
    toTables[i].resize(run.size());
    names.internAll(run.names(), toTables[i].data());
    run = NameIds();
  }
  for (const NumberedColumn& column : columns) {
    std::vector<std::size_t> at(runs.size() + 1, 0);
    for (std::size_t i = first; i < runs.size(); ++i) at[i + 1] = at[i] + (runs[i].*column.codes).size();
    const std::span<std::uint32_t> rows = column.table.appendCodesForFill(at.back());
    forEachPiece(runs.size() - first, [&](std::size_t piece) {
      const std::size_t i = first + piece;
      const std::vector<std::uint32_t>& map = toTables[i];
      CodeVector& from = runs[i].*column.codes;
      std::transform(from.begin(), from.end(), rows.begin() + static_cast<std::ptrdiff_t>(at[i]),
                     [&](std::uint32_t id) { return map[id]; });
      from = {};
    });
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
  const NumberedColumn names[] = {{form.List2, &RecognizedLines::killers},
                                  {form.List3, &RecognizedLines::victims}};
  appendNumbered(form.killNames, &RecognizedLines::names, names, runs);
  const NumberedColumn methods[] = {{form.List4, &RecognizedLines::methods}};
  appendNumbered(form.killMethods, &RecognizedLines::methodNames, methods, runs);
  const NumberedColumn flagPlayers[] = {{form.List5, &RecognizedLines::flagPlayers}};
  appendNumbered(form.flagPlayerNames, &RecognizedLines::flagPlayerNames, flagPlayers, runs);
  const NumberedColumn flagLabels[] = {{form.List6, &RecognizedLines::flagLabels}};
  appendNumbered(form.flagLabelNames, &RecognizedLines::flagLabelNames, flagLabels, runs);
  appendColumn(form.List10, runs, &RecognizedLines::sentries);
  return List1Sweep(std::move(runs));
}

void List1Sweep::operator()(Table& list1) {
  // Recognised rows leave List1, and so do rows that were empty. keepIf
  // asks about the rows in order, so the runs are walked alongside.
  std::size_t run = 0;
  std::size_t inRun = 0;
  list1.keepIf([&](std::size_t r) {
    while (inRun == runs_[run].rows()) {
      ++run;
      inRun = 0;
    }
    return runs_[run].recognised[inRun++] == 0 && !list1.row(r).empty();
  });
  // What the rules made of the rows goes with the sweep: no stage after it reads it.
  runs_ = std::vector<RecognizedLines>();
}

}  // namespace korvex
