#include "data/form1.h"

#include "io/parallel.h"

namespace korvex {
namespace {

// Fewer rows than this are appended by one thread.
constexpr std::size_t kMinimumRowsPerPiece = 256 * 1024;

}  // namespace

void Form1::clearTables() {
  for (Table* table : {&List1, &List2, &List3, &List4, &List5, &List6, &List7, &List8, &List9,
                       &List10}) {
    table->clear();
  }
  recognizedAhead.reset(List1);
  // Every row is gone and the slots forget their names, so no view into the
  // arena remains.
  slots.forgetNames();
  killNames = NameIds();
  killMethods = NameIds();
  flagPlayerNames = NameIds();
  flagLabelNames = NameIds();
  arena.clear();
  killIndex_.reset();
  flagEventIndex_.reset();
  forgetWorkedOutFromIndex();
  releaseTeamPlacementData();
}

void Form1::forgetWorkedOutFromIndex() {
  killNameCredits_.reset();
  for (RowIds& cached : rowIds_) cached = {};
}

void Form1::buildIndexes() {
  killIndex();
  // The credits of the kill names look the flag texts up among the names,
  // so they come while the names' lookup is there.
  flagEventIndex();
  // The index groups the flag events by their tables' numbers: the tables'
  // texts are looked up again only when rows are appended (in a later
  // analysis), and their slots (megabytes with a hundred thousand flag
  // players) go now, before the credits and the roster take room.
  flagPlayerNames.releaseLookup();
  flagLabelNames.releaseLookup();
  killNameCredits();
  // Without roster rows from before to look up, no kill table's name is
  // looked up again in this analysis: the lookup's slots (with millions of
  // names, tens of megabytes) go before the roster takes its room.
  if (List7.count() == 0) killNames.releaseLookup();
}

void Form1::releaseTeamPlacementData() {
  rowIdsOf(List7) = {};
  // Nothing after team placement reads the roster's numbers but by its
  // rows: those of millions of names numbered as they came take a few runs.
  List7.packNumbers();
}

const FlagEventIndex& Form1::flagEventIndex() {
  const std::array<std::uint64_t, 2> versions{List5.version(), List6.version()};
  if (!flagEventIndex_ || versions != flagEventIndexVersions_) {
    flagEventIndex_ = std::make_unique<FlagEventIndex>(FlagEventIndex::build(List5, List6));
    flagEventIndexVersions_ = versions;
  }
  return *flagEventIndex_;
}

const FlagCredits& Form1::killNameCredits() {
  const KillIndex& index = killIndex();
  const FlagEventIndex& events = flagEventIndex();
  const std::array<std::uint64_t, 3> versions{killIndexBuilds_, List5.version(), List6.version()};
  if (!killNameCredits_ || versions != killNameCreditsVersions_) {
    killNameCredits_.reset();  // the old one's memory goes first
    killNameCredits_ = std::make_unique<FlagCredits>(events, index.names());
    killNameCreditsVersions_ = versions;
  }
  return *killNameCredits_;
}

const KillIndex& Form1::killIndex() {
  const std::array<std::uint64_t, 3> versions{List2.version(), List3.version(), List4.version()};
  if (!killIndex_ || versions != killIndexVersions_) {
    // The index numbers "Himself" after the records' names when no record
    // names it: added now, after them, it lets the index take the numbers.
    killNames.intern("Himself");
    killIndex_.reset();  // the old one's memory goes first
    killIndex_ = std::make_unique<KillIndex>(KillIndex::build(List2, List3, List4));
    killIndexVersions_ = versions;
    ++killIndexBuilds_;
  }
  return *killIndex_;
}

void Form1::releaseStaleIndexes() {
  const std::array<std::uint64_t, 3> versions{List2.version(), List3.version(), List4.version()};
  if (!killIndex_ || versions == killIndexVersions_) return;
  killIndex_.reset();
  forgetWorkedOutFromIndex();
}

std::span<const std::uint32_t> Form1::nameIdsOf(const Table& table) {
  const KillIndex& index = killIndex();
  // A table that keeps its rows as numbers of the index's own names holds
  // the answer itself: with millions of roster rows, no copy of them.
  if (const auto own = table.numbersIn(index.names()); !own.empty()) return own;
  RowIds& cached = rowIdsOf(table);
  if (&cached == &rowIds_[3] || cached.rewrites != table.rewrites() ||
      cached.indexBuild != killIndexBuilds_ || cached.ids.size() > table.count()) {
    cached = {table.rewrites(), killIndexBuilds_, {}};
  }
  for (std::size_t r = cached.ids.size(); r < table.count(); ++r) {
    cached.ids.push_back(index.names().find(table.row(r)));
  }
  return cached.ids;
}

bool Form1::knowsAllRowsOf(const Table& table) {
  const RowIds& cached = rowIdsOf(table);
  const std::array<std::uint64_t, 3> versions{List2.version(), List3.version(), List4.version()};
  return &cached != &rowIds_[3] && killIndex_ && versions == killIndexVersions_ &&
         cached.indexBuild == killIndexBuilds_ && cached.rewrites == table.rewrites() &&
         cached.ids.size() == table.count();
}

void Form1::appendName(Table& table, std::string_view name, std::uint32_t id) {
  const bool known = knowsAllRowsOf(table);
  table.appendStored(name);
  if (known) rowIdsOf(table).ids.push_back(id);
}

void Form1::appendNames(Table& table, CodeVector&& ids) {
  const NameIds& names = killIndex().names();
  if (table.names() != nullptr) {
    for (const std::uint32_t id : ids) appendName(table, names.name(id), id);
    return;
  }
  const bool known = knowsAllRowsOf(table);
  const auto noteIds = [&] {
    if (!known) return;
    PageBackedVector<std::uint32_t>& cached = rowIdsOf(table).ids;
    cached.insert(cached.end(), ids.begin(), ids.end());
  };
  if (&names == &killNames) {
    // The form's own names outlive the table's rows (clearTables empties
    // the tables first): the table keeps just their numbers, unless it holds
    // other rows. While it keeps just them, nameIdsOf reads the table's own
    // numbers; else they are noted (before the table takes them).
    if (table.count() > 0 && table.numbersIn(killNames).empty()) noteIds();
    table.appendNamesOf(killNames, std::move(ids));
    return;
  }
  RowVector rows;
  rows.growUninitialized(ids.size());
  // In pieces side by side: with millions of players, most of the time goes
  // to the system preparing the rows' fresh pages, which the pieces' threads
  // do each for their own.
  const std::size_t pieces = pieceCount(ids.size(), kMinimumRowsPerPiece);
  forEachPiece(pieces, [&](std::size_t piece) {
    for (std::size_t i = ids.size() * piece / pieces; i < ids.size() * (piece + 1) / pieces; ++i) {
      rows[i] = names.name(ids[i]);
    }
  });
  table.appendStored(std::move(rows));
  noteIds();
}

void Form1::appendRowsOf(Table& table, const Table& from, std::span<const std::size_t> rows,
                         std::span<const std::uint32_t> ids) {
  if (rows.empty()) return;
  const bool known = knowsAllRowsOf(table);
  RowVector views;
  views.growUninitialized(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) views[i] = from.row(rows[i]);
  table.appendStored(std::move(views));
  if (!known) return;
  PageBackedVector<std::uint32_t>& cached = rowIdsOf(table).ids;
  cached.reserve(cached.size() + rows.size());
  for (const std::size_t r : rows) cached.push_back(ids[r]);
}

}  // namespace korvex
