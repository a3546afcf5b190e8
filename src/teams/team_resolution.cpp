#include "teams/team_resolution.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "data/prefetch.h"
#include "io/parallel.h"
#include "teams/row_credits.h"

namespace korvex {
namespace {

constexpr std::array<std::size_t, kFlagKindCount> kSplitOrder{0, 1, 2, 3, 4, 5};

// Which names of the kill index stand in the first rows of the team tables.
constexpr std::uint8_t kBlue = 1, kRed = 2;

constexpr std::size_t kMinimumPlayersPerPiece = 64 * 1024;

// A roster row that joins a team in a propagation pass.
struct Join {
  std::uint64_t row : 63;
  std::uint64_t blue : 1;
};

// The reads of the rows a few steps ahead in a propagation pass: their
// team marks and first records, then those records' names.
constexpr std::size_t kAhead = 16;

void prefetchAhead(const KillIndex& index, const FirstRecords& firstKill,
                   const PageBackedVector<std::uint8_t>& teams, std::span<const std::uint32_t> rosterIds,
                   std::size_t row, std::size_t last) {
  if (row + 2 * kAhead < last) {
    if (const std::uint32_t id = rosterIds[row + 2 * kAhead]; id != NameIds::kNone) {
      prefetch(&teams[id]);
      prefetch(firstKill.address(id));
    }
  }
  if (row + kAhead < last) {
    if (const std::uint32_t id = rosterIds[row + kAhead]; id != NameIds::kNone) {
      if (const std::uint64_t k = firstKill[id]; k != KillIndex::kNoRecord) {
        prefetch(&index.killer[k]);
        prefetch(&index.victim[k]);
      }
    }
  }
}

void markTeam(PageBackedVector<std::uint8_t>& teams, std::span<const std::uint32_t> teamIds,
              std::size_t rows, std::uint8_t team) {
  for (std::size_t r = 0; r < rows; ++r) {
    if (teamIds[r] != NameIds::kNone) teams[teamIds[r]] |= team;
  }
}

}  // namespace

void SplitByColor(Form1& form) {
  PlayerSlots& slots = form.slots;
  const std::size_t players = form.List7.count();
  slots.ensureTeams(players);
  // Every team slot starts empty; those of the roster are set below. (The
  // names are the statistics' to set: the roster's rows are List7's own.)
  slots.strTeam.clearFrom(players);

  const Table& roster = form.List7;
  const std::span<const std::uint32_t> ids = form.nameIdsOf(roster);
  const RowCredits credits(form, ids, [&roster](std::size_t r) { return roster.row(r); });
  // Each player's slots are its own: many players are placed in pieces
  // side by side. Each piece notes its rows that join a team, in order.
  const std::size_t pieces = pieceCount(players, kMinimumPlayersPerPiece);
  std::vector<std::vector<std::size_t>> toBlue(pieces), toRed(pieces);
  forEachPiece(pieces, [&](std::size_t piece) {
    std::vector<std::size_t> blue, red;  // apart from the other pieces' (cache lines)
    const std::size_t last = players * (piece + 1) / pieces;
    for (std::size_t i = players * piece / pieces; i < last; ++i) {
      if (i + kAhead < last) credits.prefetch(i + kAhead);
      const std::string_view team = FlagCredits::teamAfter(credits.of(i), kSplitOrder, std::string_view());
      slots.strTeam.set(i, team);
      if (team == "Blue") blue.push_back(i);
      if (team == "Red") red.push_back(i);
    }
    toBlue[piece] = std::move(blue);
    toRed[piece] = std::move(red);
  });
  // Looking up the rows the team tables have lets every row appended keep
  // its number: the propagation passes look up none of them again.
  form.nameIdsOf(form.List8);
  form.nameIdsOf(form.List9);
  for (const auto& [table, rows] : {std::pair{&form.List8, &toBlue}, std::pair{&form.List9, &toRed}}) {
    for (const std::vector<std::size_t>& piece : *rows) form.appendRowsOf(*table, roster, piece, ids);
  }
}

void subCheckTeam(Form1& form) {
  // A pass reads nothing but these tables: over the same rows as a pass that
  // appended nothing, it appends nothing again (with millions of players,
  // the passes after the first often find nobody new to place).
  const std::array<std::uint64_t, 5> tables{form.List2.version(), form.List3.version(), form.List7.version(),
                                            form.List8.version(), form.List9.version()};
  if (form.quietTeamPass == tables) return;
  form.quietTeamPass.reset();
  const FirstRecords& firstKill = form.firstKills();
  const KillIndex& index = form.killIndex();
  // Who counts as placed is fixed when the pass begins: rows appended during
  // the pass lie beyond these counts.
  PageBackedVector<std::uint8_t> teams(index.names().size(), 0);
  markTeam(teams, form.nameIdsOf(form.List8), form.List8.count(), kBlue);
  markTeam(teams, form.nameIdsOf(form.List9), form.List9.count(), kRed);
  const std::span<const std::uint32_t> rosterIds = form.nameIdsOf(form.List7);
  auto inBlue = [&](std::uint32_t id) { return (teams[id] & kBlue) != 0; };
  auto inRed = [&](std::uint32_t id) { return (teams[id] & kRed) != 0; };
  // By number: the killer's text would be a read far into the log for each row.
  const std::uint32_t himself = index.himself();

  // A row's joins depend only on who was placed before the pass, so the
  // rows are decided in pieces side by side; the joins are then appended
  // in roster order.
  const std::size_t players = form.List7.count();
  const std::size_t pieces = pieceCount(players, kMinimumPlayersPerPiece);
  std::vector<std::vector<Join>> joins(pieces);
  forEachPiece(pieces, [&](std::size_t piece) {
    std::vector<Join> found;  // apart from the other pieces' (cache lines)
    const auto join = [&](std::size_t row, bool blue) {
      found.push_back({static_cast<std::uint64_t>(row), blue});
    };
    const std::size_t last = players * (piece + 1) / pieces;
    for (std::size_t i = players * piece / pieces; i < last; ++i) {
      prefetchAhead(index, firstKill, teams, rosterIds, i, last);
      const std::uint32_t id = rosterIds[i];
      // A name outside the kill table is in no record and so is never placed.
      if (id == NameIds::kNone || inBlue(id) || inRed(id)) continue;
      const std::uint64_t k = firstKill[id];
      if (k == KillIndex::kNoRecord) continue;
      // The four checks of the first record that stops the scan; records
      // before it are suicides of this player and change nothing.
      const std::uint32_t killer = index.killer[k];
      const std::uint32_t victim = index.victim[k];
      if (killer == id) {
        if (inBlue(victim)) join(i, false);
        if (inRed(victim)) join(i, true);
      }
      if (victim == id && killer != himself) {
        if (inBlue(killer)) join(i, false);
        if (inRed(killer)) join(i, true);
      }
    }
    joins[piece] = std::move(found);
  });
  bool appended = false;
  for (const std::vector<Join>& found : joins) {
    for (const Join& join : found) {
      form.appendName(join.blue ? form.List8 : form.List9, form.List7.row(join.row), rosterIds[join.row]);
      appended = true;
    }
  }
  if (!appended) form.quietTeamPass = tables;
}

}  // namespace korvex
