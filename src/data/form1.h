#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "data/flag_credits.h"
#include "data/flag_event_index.h"
#include "data/kill_index.h"
#include "data/player_slots.h"
#include "data/recognized_lines.h"
#include "data/table.h"
#include "data/text_arena.h"

namespace korvex {

// The working data of an analysis: the ten tables and the player slots.
// A plain object; nothing ever displays it.
//
// Threads: used from one thread at a time, but for the recognition stage
// (RecordEvents), which fills the kill table's names beside the other
// tables and the flag-event index.
class Form1 {
 public:
  Form1() = default;
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  // Empties all ten tables, List1 first, and frees their text (and what was
  // recognised ahead).
  void clearTables();

  TextArena arena;
  // The names of the kill table's records, numbered for List2 and List3
  // together, and its methods for List4: the recognition stage hands the
  // tables numbers, and the kill index takes them over.
  NameIds killNames;
  NameIds killMethods;
  // Likewise the flag-event table's players (List5) and labels (List6).
  NameIds flagPlayerNames;
  NameIds flagLabelNames;
  Table List1{arena};   // log lines; after recognition the unrecognised ones
  Table List2{arena, killNames};    // kill table: killer ("Himself" for a suicide)
  Table List3{arena, killNames};    // kill table: victim
  Table List4{arena, killMethods, Table::NumberWidth::ByteWhileTheyFit};  // kill table: method
  Table List5{arena, flagPlayerNames};  // flag-event table: player
  Table List6{arena, flagLabelNames};   // flag-event table: event label
  Table List7{arena};   // roster: each player once
  Table List8{arena};   // Blue team
  Table List9{arena};   // Red team
  Table List10{arena};  // sentry kills: one destroyer per row
  PlayerSlots slots;
  // The versions of the kill table, the roster and the team tables as a team
  // propagation pass that appended no row found them (see subCheckTeam): a
  // pass over the same tables would append none again.
  std::optional<std::array<std::uint64_t, 5>> quietTeamPass;
  // List1's rows as the rules saw them while the rows were being loaded:
  // lets the recognition stage skip the work it would repeat.
  RecognizedAhead recognizedAhead;

  // The index of the kill table (List2, List3, List4), built on first use
  // and again whenever the table has changed since.
  const KillIndex& killIndex();
  // The flag-event table grouped by player text, likewise.
  const FlagEventIndex& flagEventIndex();
  // What the flag-event table credits each name of the kill index (by its
  // number there), built on first use and again whenever either table has
  // changed since: team placement and the statistics ask it of the same
  // names, and with millions of names it is worth working out once.
  const FlagCredits& killNameCredits();
  // The kill index's number of each row of the roster or a team table
  // (NameIds::kNone for a name outside the kill table). The placement passes
  // and the statistics read these tables again and again while rows are
  // only appended: each row is looked up once. Valid until the table or the
  // kill index changes.
  std::span<const std::uint32_t> nameIdsOf(const Table& table);
  // Works out the kill index, the flag-event index and the credits of the
  // kill index's names (killNameCredits, which look the flag texts up among
  // the names while their lookup is there): the roster, team placement and
  // the statistics read them all. The flag-event tables' lookups are
  // released once the index is built, and without roster rows to look up,
  // killNames' lookup after the credits (see NameIds::releaseLookup).
  void buildIndexes();
  // Frees what only team placement reads, the roster's numbers (the
  // statistics, which come after it, do not need them): with millions of
  // names, megabytes. They are worked out again if asked. The roster keeps
  // its own numbers packed where they come in runs (Table::packNumbers).
  void releaseTeamPlacementData();
  // Appends a name of the kill index (id its number there) to the roster or
  // a team table, keeping what nameIdsOf knows of the table.
  void appendName(Table& table, std::string_view name, std::uint32_t id);
  // Appends the names with these numbers in the kill index, in order, as
  // appendName would one by one; a table of views takes them in one piece,
  // as their numbers when the index's names are killNames (an empty table
  // takes the block of ids itself). ids is left empty.
  void appendNames(Table& table, CodeVector&& ids);
  // Appends these rows of another table (views, kept as they are) with their
  // numbers in the kill index (ids[r] for row r of from), in order, as appendName
  // would one by one, to a table of views.
  void appendRowsOf(Table& table, const Table& from, std::span<const std::size_t> rows,
                    std::span<const std::uint32_t> ids);
  // Frees the kill index once its tables have changed (as when the
  // statistics take their records out), with the credits and row numbers
  // worked out from it: a later use builds them again anyway, and with
  // millions of names they hold tens of megabytes the report could use.
  void releaseStaleIndexes();
  // Frees the credits of killNameCredits (with millions of names, megabytes)
  // once nothing asks them any more; they are worked out again if asked.
  void releaseKillNameCredits() { killNameCredits_.reset(); }
  // Frees the flag-event index (megabytes with a hundred thousand flag
  // events) once the flag counts are made: nothing after them reads it.
  // It is worked out again if asked.
  void releaseFlagEventIndex() { flagEventIndex_.reset(); }

 private:
  struct RowIds {
    std::uint64_t rewrites = 0;
    std::uint64_t indexBuild = 0;
    PageBackedVector<std::uint32_t> ids;
  };

  std::unique_ptr<KillIndex> killIndex_;
  std::array<std::uint64_t, 3> killIndexVersions_{};
  std::uint64_t killIndexBuilds_ = 0;
  std::array<RowIds, 4> rowIds_;  // List7, List8, List9, any other table
  // Whether what nameIdsOf knows of the table holds up to its last row, so
  // that numbers of rows appended now may be added to it.
  bool knowsAllRowsOf(const Table& table);
  // Drops the credits and row numbers worked out from a build of the kill
  // index: each holds for that build only.
  void forgetWorkedOutFromIndex();
  RowIds& rowIdsOf(const Table& table) {
    return rowIds_[&table == &List7 ? 0 : &table == &List8 ? 1 : &table == &List9 ? 2 : 3];
  }
  std::unique_ptr<FlagEventIndex> flagEventIndex_;
  std::array<std::uint64_t, 2> flagEventIndexVersions_{};
  std::unique_ptr<FlagCredits> killNameCredits_;
  std::array<std::uint64_t, 3> killNameCreditsVersions_{};  // kill index build, List5, List6
};

}  // namespace korvex
