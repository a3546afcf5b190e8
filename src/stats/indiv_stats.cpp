#include "stats/indiv_stats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/marked_numbers.h"
#include "data/prefetch.h"
#include "io/parallel.h"
#include "stats/record_counts.h"
#include "teams/row_credits.h"

namespace korvex {
namespace {

// The flag kinds in the order of the slot columns Grabs, FC Def, Captures,
// Flag Def, Base Def, FC Frag (indexes into kFlagKinds).
constexpr std::array<std::size_t, kFlagKindCount> kColumnKinds{4, 3, 5, 0, 1, 2};

// The team players, by slot: the Blue table's rows, then the Red one's. Only
// their numbers are kept (their names and rows follow from the slot): with
// many players, every byte a player takes counts.
class TeamPlayers {
 public:
  explicit TeamPlayers(Form1& form) : blue_(form.List8), red_(form.List9) {
    ids_.reserve(blue_.count() + red_.count());
    for (const Table* team : {&blue_, &red_}) {
      const std::span<const std::uint32_t> ids = form.nameIdsOf(*team);
      ids_.insert(ids_.end(), ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(team->count()));
    }
  }

  std::size_t size() const { return ids_.size(); }
  // The player's number in the kill index, or NameIds::kNone.
  std::uint32_t id(std::size_t s) const { return ids_[s]; }
  std::span<const std::uint32_t> ids() const { return ids_; }
  std::string_view name(std::size_t s) const { return s < blue_.count() ? blue_.row(s) : red_.row(teamRow(s)); }
  // The player's row in its own team table.
  std::size_t teamRow(std::size_t s) const { return s < blue_.count() ? s : s - blue_.count(); }

 private:
  const Table& blue_;
  const Table& red_;
  std::vector<std::uint32_t> ids_;
};

constexpr std::size_t kMinimumPlayersPerPiece = 16 * 1024;

// Suicides grouped by their victim, in record order (a counting sort).
struct Buckets {
  std::vector<std::size_t> begin;
  std::vector<Suicide> records;
};

constexpr std::size_t kMinimumRecordsPerPiece = 64 * 1024;

class StatsPass {
 public:
  StatsPass(Form1& form, const KillIndex& index) : form_(form), index_(index), players_(form) {}

  // One walk over the kill table gathers what both passes need: kills and
  // deaths per team player, the suicide records of team players, and the
  // weapon tallies, which go straight into the first slot of their killer
  // (the slots must be there). Only the names of the team tables are
  // counted: with millions of names in the kill table, nothing here is kept
  // per name but the number of its player.
  void countRecords() {
    const KillIndex& index = index_;
    playerOf_ = MarkedNumbers(index.names().size());
    taken_ = PageBackedVector<char>(index.records(), false);
    for (const std::uint32_t id : players_.ids()) {
      if (id != NameIds::kNone) playerOf_.mark(id);
    }
    playerOf_.settle(NameIds::kNone);
    for (std::size_t s = 0; s < players_.size(); ++s) {
      const std::uint32_t id = players_.id(s);
      if (id != NameIds::kNone && playerOf(id) == NameIds::kNone) {
        playerOf_.of(id) = static_cast<std::uint32_t>(firstSlot_.size());
        firstSlot_.push_back(static_cast<std::uint32_t>(s));
      }
    }
    RecordCounts counts = korvex::countRecords(index, {playerOf_, firstSlot_, players_.size()},
                                               pieceCount(index.records(), kMinimumRecordsPerPiece), taken_);
    killerCount_ = std::move(counts.kills);
    victimCount_ = std::move(counts.deaths);
    gatherSuicides(counts.suicides);
    if (counts.weaponRecords.empty()) {
      tallyFromCounts(counts.weapons);
    } else {
      tallyFromRecords(counts.weaponRecords);
    }
  }

  // Frags, deaths, then the suicides, which leave the kill table.
  void countFragsAndDeaths() {
    std::vector<bool> suicidesTaken(killerCount_.size(), false);
    PlayerSlots& slots = form_.slots;
    for (std::size_t s = 0; s < players_.size(); ++s) {
      const std::uint32_t id = players_.id(s);
      slots.strName[s] = players_.name(s);
      slots.intFrags[s] = 0;
      slots.intDeaths[s] = 0;
      slots.intSuicides[s] = 0;
      if (id == NameIds::kNone) continue;
      const std::uint32_t p = playerOf(id);
      slots.intFrags[s] = killerCount_[p];
      slots.intDeaths[s] = victimCount_[p];
      if (suicidesTaken[p]) continue;
      suicidesTaken[p] = true;
      for (std::size_t i = suicides_.begin[p]; i < suicides_.begin[p + 1]; ++i) {
        const Suicide& suicide = suicides_.records[i];
        taken_[suicide.record] = true;
        // Only the counts of team players are ever read.
        if (suicide.killer != NameIds::kNone) killerCount_.decrement(suicide.killer);
        victimCount_.decrement(p);
        ++slots.intSuicides[s];
      }
    }
  }

  // Flag counts, sentry kills and the team slots.
  void countEvents() {
    PlayerSlots& slots = form_.slots;
    const RowCredits credits(form_, players_.ids(), [this](std::size_t s) { return players_.name(s); });

    NameIds sentryNames;
    std::vector<Count> sentryCount;
    for (std::string_view row : form_.List10.rows()) {
      const std::uint32_t id = sentryNames.intern(row);
      if (id == sentryCount.size()) sentryCount.push_back(0);
      ++sentryCount[id];
    }

    // A player's credits and sentry kills are its own: many players are
    // looked up in pieces side by side. The flag counts, which may widen
    // their columns, the team slots (a Blue and a Red player share the one
    // of their row) and the progress go in order after; the sentry column
    // widens first for its largest count.
    std::vector<const FlagCredits::Credit*> creditOf(players_.size());
    slots.intSentKill.makeRoomFor(sentryCount.empty() ? 0 : *std::max_element(sentryCount.begin(), sentryCount.end()));
    const std::size_t pieces = pieceCount(players_.size(), kMinimumPlayersPerPiece);
    forEachPiece(pieces, [&](std::size_t piece) {
      const std::size_t first = players_.size() * piece / pieces;
      const std::size_t last = players_.size() * (piece + 1) / pieces;
      for (std::size_t s = first; s < last; ++s) {
        const FlagCredits::Credit& credit = credits.of(s);
        creditOf[s] = &credit;
        const std::uint32_t sentryId = sentryNames.find(players_.name(s));
        slots.intSentKill[s] = sentryId == NameIds::kNone ? 0 : sentryCount[sentryId];
      }
    });

    // GetFlagInfo marks the team slot at the player's row in its own table.
    std::size_t rows = 0;
    for (std::size_t s = 0; s < players_.size(); ++s) rows = std::max(rows, players_.teamRow(s) + 1);
    slots.ensureCounts(rows);
    CountColumn* const flagColumns[kFlagKindCount] = {&slots.intFlagGrabs,    &slots.intFCDefends,
                                                      &slots.intFlagCaptures, &slots.intFlagDefends,
                                                      &slots.intBaseDefends,  &slots.intFCKills};
    for (std::size_t s = 0; s < players_.size(); ++s) {
      for (std::size_t c = 0; c < kFlagKindCount; ++c) flagColumns[c]->set(s, creditOf[s]->count[kColumnKinds[c]]);
      const std::size_t row = players_.teamRow(s);
      slots.strTeam.set(row, FlagCredits::teamAfter(*creditOf[s], kColumnKinds, slots.strTeam[row]));
    }
  }

  // The progress of the flag counts, a step for each player.
  void showEventProgress(Progress& progress) const {
    for (std::size_t s = 0; s < players_.size(); ++s) progress.setValue(static_cast<Count>(s) * 100 + 30);
  }

  // The suicide records of each team player, in record order.
  void gatherSuicides(const std::vector<Suicide>& suicides) {
    std::vector<std::size_t>& begin = suicides_.begin;
    begin.assign(firstSlot_.size() + 1, 0);
    for (const Suicide& suicide : suicides) ++begin[suicide.victim + 1];
    for (std::size_t p = 1; p < begin.size(); ++p) begin[p] += begin[p - 1];
    suicides_.records.resize(begin.back());
    std::vector<std::size_t> fill(begin.begin(), begin.end() - 1);
    for (const Suicide& suicide : suicides) suicides_.records[fill[suicide.victim]++] = suicide;
  }

  // Each slot's tallies are its own (and one allocation each): many slots
  // are tallied in pieces side by side. tally(s, counts) fills a slot's.
  template <class Tally>
  void tallySlots(Tally tally) {
    const std::size_t players = players_.size();
    const std::size_t pieces = pieceCount(players, kMinimumPlayersPerPiece);
    forEachPiece(pieces, [&](std::size_t piece) {
      std::array<Count, kWeaponCount> counts;
      // The last slot worked out once: the calls in the loop keep the
      // compiler from doing so.
      const std::size_t last = players * (piece + 1) / pieces;
      for (std::size_t s = players * piece / pieces; s < last; ++s) {
        counts.fill(0);
        tally(s, counts);
        form_.slots.intWeaponKills.assign(s, counts);
      }
    });
  }

  // The tallies counted in the walk go to their player's first slot.
  void tallyFromCounts(const std::vector<Count>& weapons) {
    tallySlots([&](std::size_t s, std::array<Count, kWeaponCount>& counts) {
      const std::uint32_t id = players_.id(s);
      if (id == NameIds::kNone) return;
      const std::uint32_t p = playerOf(id);
      if (firstSlot_[p] != s) return;
      std::copy_n(weapons.begin() + static_cast<std::ptrdiff_t>(p * kWeaponCount), kWeaponCount, counts.begin());
    });
  }

  // The tallies of every slot from the records taken for them, grouped by
  // slot (their numbers per slot counted in the walk).
  void tallyFromRecords(std::vector<std::uint32_t>& begin) {
    for (std::size_t s = 1; s < begin.size(); ++s) begin[s] += begin[s - 1];
    std::vector<std::uint8_t> methods(begin.back());
    std::vector<std::uint32_t> fill(begin.begin(), begin.end() - 1);
    {
      // Plain pointers: each method grouped is a byte, which may alias
      // anything, and every vector's start would be read again after it.
      const MarkedNumbers::Reader playerOf(playerOf_);
      const char* const taken = taken_.data();
      const std::uint32_t* const killers = index_.killer.data();
      const std::uint8_t* const recordMethods = index_.method.data();
      const std::uint32_t* const firstSlot = firstSlot_.data();
      std::uint32_t* const next = fill.data();
      std::uint8_t* const grouped = methods.data();
      const std::size_t records = index_.records();
      for (std::size_t k = 0; k < records; ++k) {
        if (taken[k]) grouped[next[firstSlot[playerOf.of(killers[k], NameIds::kNone)]]++] = recordMethods[k];
      }
    }
    // A slot's tallies are its own: many slots are tallied side by side.
    const std::size_t players = players_.size();
    const std::size_t pieces = pieceCount(players, kMinimumPlayersPerPiece);
    forEachPiece(pieces, [&](std::size_t piece) {
      const std::size_t last = players * (piece + 1) / pieces;
      for (std::size_t s = players * piece / pieces; s < last; ++s) {
        form_.slots.intWeaponKills.assignCounted(
            s, std::span<const std::uint8_t>(methods.data() + begin[s], begin[s + 1] - begin[s]));
      }
    });
  }

  // Leaves in the kill table only the records no count took.
  void removeTakenRecords() {
    const std::array<Table*, 3> columns{&form_.List2, &form_.List3, &form_.List4};
    forEachPiece(columns.size(), [&](std::size_t c) {
      columns[c]->keepIf([&](std::size_t k) { return !taken_[k]; });
    });
  }

 private:
  Form1& form_;
  const KillIndex& index_;
  TeamPlayers players_;
  // The number among the team players of a name of the kill index, or kNone.
  // Most of millions of names are no team player's: a bit by name tells.
  std::uint32_t playerOf(std::uint32_t id) const { return playerOf_.of(id, NameIds::kNone); }

  MarkedNumbers playerOf_;
  std::vector<std::uint32_t> firstSlot_;  // by player
  PlayerCounts killerCount_;  // by player
  PlayerCounts victimCount_;  // by player
  Buckets suicides_;                     // by player: the suicides of which it is the victim
  PageBackedVector<char> taken_;  // by record; not vector<bool>: columns read it side by side
};

// The counts of the statistics lists after lstName, in column order.
std::array<const CountColumn*, StatisticsLists::kColumnCount - 1> countColumns(const PlayerSlots& slots) {
  return {&slots.intFrags,       &slots.intDeaths,      &slots.intSuicides,     &slots.intFlagGrabs,
          &slots.intFCDefends,   &slots.intFlagCaptures, &slots.intFlagDefends, &slots.intBaseDefends,
          &slots.intFCKills,     &slots.intSentKill};
}

// One list's cells for slots [first, last), then the totals cell of those
// slots. Blue sums start empty, Red sums at 0: with no Blue player the nine
// Blue cells before the sentry column stay empty.
void appendTeam(TextList& list, std::size_t column, const PlayerSlots& slots, std::size_t first,
                std::size_t last, bool blue) {
  if (column == 0) {
    // The names lie all over the log's text: their reads are asked for a
    // few names ahead, so that their misses overlap.
    constexpr std::size_t kAhead = 16;
    for (std::size_t s = first; s < last; ++s) {
      if (s + kAhead < last) prefetch(slots.strName[s + kAhead].data());
      list.append(slots.strName[s]);
    }
    list.append("Totals");
    return;
  }
  const CountColumn& counts = *countColumns(slots)[column - 1];
  Count sum = 0;
  list.appendCounts(last - first, [&](std::size_t i) {
    const Count count = counts[first + i];
    sum += count;
    return count;
  });
  if (blue && first == last && column < 10) {
    list.append("");
  } else {
    list.appendCount(sum);
  }
}

// The bytes of a count in decimal (most counts are a digit or two).
std::size_t decimalBytes(Count value) {
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::size_t bytes = value < 0 ? 2 : 1;
  for (; magnitude >= 10; magnitude /= 10) ++bytes;
  return bytes;
}

// The bytes appendTeam appends to the list of a column for all the players
// and the separator, or a little more (each total is counted at its
// longest).
std::size_t columnBytes(std::size_t column, const PlayerSlots& slots, std::size_t playerCount) {
  constexpr std::size_t kTotals = 2 * 20 + 1;
  std::size_t bytes = kTotals;
  if (column == 0) {
    for (std::size_t s = 0; s < playerCount; ++s) bytes += slots.strName[s].size();
  } else {
    const CountColumn& counts = *countColumns(slots)[column - 1];
    for (std::size_t s = 0; s < playerCount; ++s) bytes += decimalBytes(counts[s]);
  }
  return bytes;
}

// Blue players are slots 0 to blueCount - 1, Red ones the rest up to
// playerCount. Each list is filled on its own, and with many players the
// lists are filled side by side.
void fillLists(StatisticsLists& lists, const PlayerSlots& slots, std::size_t blueCount,
               std::size_t playerCount) {
  const auto columns = lists.columns();
  const std::size_t pieces = pieceCount(playerCount, kMinimumPlayersPerPiece) > 1 ? columns.size() : 1;
  forEachPiece(pieces, [&](std::size_t piece) {
    for (std::size_t c = piece; c < columns.size(); c += pieces) {
      // Filled apart from the lists beside it, which share its cache lines.
      TextList list = std::move(*columns[c]);
      list.reserve(list.count() + playerCount + 3, list.bytes() + columnBytes(c, slots, playerCount));
      appendTeam(list, c, slots, 0, blueCount, true);
      list.append(" ");
      appendTeam(list, c, slots, blueCount, playerCount, false);
      *columns[c] = std::move(list);
    }
  });
}

Count share(Count maximum, double fraction) {
  return static_cast<Count>(std::llround(static_cast<double>(maximum) * fraction));
}

}  // namespace

void GetIndivStats(Form1& form, StatisticsLists& lists, Progress& progress,
                   const ReportWriter& outputToHtml) {
  const std::size_t blueCount = form.List8.count();
  const std::size_t playerCount = blueCount + form.List9.count();
  // What only team placement read goes before the slots take their room.
  form.releaseTeamPlacementData();
  PlayerSlots& slots = form.slots;
  slots.ensureCounts(playerCount);
  for (auto* counts : {&slots.intFrags, &slots.intDeaths, &slots.intFlagGrabs, &slots.intFCDefends,
                       &slots.intFlagCaptures, &slots.intFlagDefends, &slots.intBaseDefends,
                       &slots.intFCKills}) {
    counts->fill(0);
  }

  {
    const KillIndex& index = form.killIndex();
    StatsPass pass(form, index);
    // The flag counts come first: the credits of millions of names and the
    // flag-event index, which nothing after them reads, then go before the
    // records are counted.
    pass.countEvents();
    form.releaseKillNameCredits();
    form.releaseFlagEventIndex();
    pass.countRecords();
    // The names' room comes after the records' counts have taken theirs.
    slots.ensureNames(playerCount);
    std::fill(slots.strName.begin(), slots.strName.end(), std::string_view());
    const Count maximum = static_cast<Count>(playerCount) * 100 + 50;
    progress.setMaximum(maximum);
    pass.countFragsAndDeaths();
    progress.setMaximum(maximum);
    pass.showEventProgress(progress);
    pass.removeTakenRecords();
  }
  // What only the counts needed goes before the lists and the report are
  // made (the pass by its name, the index once records have left it).
  form.releaseStaleIndexes();
  progress.setValue(share(progress.maximum(), 0.8));
  fillLists(lists, slots, blueCount, playerCount);
  outputToHtml(blueCount, playerCount - blueCount);
  progress.setValue(share(progress.maximum(), 0.9));
}

}  // namespace korvex
