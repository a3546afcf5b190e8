#include "teams/team_resolution.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "io/parallel.h"
#include "teams/first_record_joins.h"
#include "teams/row_credits.h"

namespace korvex {
namespace {

constexpr std::array<std::size_t, kFlagKindCount> kSplitOrder{0, 1, 2, 3, 4, 5};

constexpr std::size_t kMinimumPlayersPerPiece = 64 * 1024;
constexpr std::size_t kMinimumRecordsPerPiece = 64 * 1024;

void markTeam(std::span<std::uint8_t> marks, std::span<const std::uint32_t> teamIds, std::size_t rows,
              std::uint8_t team) {
  for (std::size_t r = 0; r < rows; ++r) {
    if (teamIds[r] != NameIds::kNone) marks[teamIds[r]] |= team;
  }
}

// The rows of a walk over millions of rows that hold each team, a block of
// rows at a time: picked without a branch on the team (a tenth of the rows,
// as good as at random, would miss one time in a few), and counted in locals
// (counts kept in the object would wait on the row stored before them).
class TeamRows {
 public:
  // Rows first, first + 1, ... with these teams.
  void pick(std::size_t first, std::span<const TeamColumn::Code> teams) {
    makeRoom(blue_, blueCount_ + teams.size());
    makeRoom(red_, redCount_ + teams.size());
    std::size_t* const blue = blue_.data();
    std::size_t* const red = red_.data();
    std::size_t blueCount = blueCount_;
    std::size_t redCount = redCount_;
    for (std::size_t j = 0; j < teams.size(); ++j) {
      blue[blueCount] = first + j;
      red[redCount] = first + j;
      blueCount += teams[j] == kBlue ? 1 : 0;
      redCount += teams[j] == kRed ? 1 : 0;
    }
    blueCount_ = blueCount;
    redCount_ = redCount;
  }
  std::vector<std::size_t> takeBlue() { return take(blue_, blueCount_); }
  std::vector<std::size_t> takeRed() { return take(red_, redCount_); }

 private:
  static inline const TeamColumn::Code kBlue = TeamColumn::codeOf("Blue");
  static inline const TeamColumn::Code kRed = TeamColumn::codeOf("Red");

  static void makeRoom(std::vector<std::size_t>& rows, std::size_t size) {
    if (rows.size() < size) rows.resize(std::max(2 * rows.size(), size));
  }
  static std::vector<std::size_t> take(std::vector<std::size_t>& rows, std::size_t& count) {
    rows.resize(count);
    count = 0;
    return std::move(rows);
  }

  std::vector<std::size_t> blue_, red_;
  std::size_t blueCount_ = 0, redCount_ = 0;
};

// The roster rows that join each team table, in order.
struct RowsJoining {
  std::vector<std::size_t> blue, red;
};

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
  // The team of each credit, worked out once.
  std::vector<TeamColumn::Code> teamOf(credits.count());
  for (std::uint32_t c = 0; c < teamOf.size(); ++c) {
    teamOf[c] = TeamColumn::codeOf(FlagCredits::teamAfter(credits.numbered(c), kSplitOrder, std::string_view()));
  }
  // Each player's slots are its own: many players are placed in pieces
  // side by side. Each piece notes its rows that join a team, in order.
  const std::size_t pieces = pieceCount(players, kMinimumPlayersPerPiece);
  std::vector<std::vector<std::size_t>> toBlue(pieces), toRed(pieces);
  forEachPiece(pieces, [&](std::size_t piece) {
    TeamRows placed;  // apart from the other pieces' (cache lines)
    const std::size_t last = players * (piece + 1) / pieces;
    // A block of teams at a time: written to the slots from a local array,
    // the compiler need not read the credits' tables again after each one.
    constexpr std::size_t kBlock = 256;
    std::array<TeamColumn::Code, kBlock> teams;
    for (std::size_t first = players * piece / pieces; first < last; first += kBlock) {
      const std::size_t count = std::min(kBlock, last - first);
      for (std::size_t j = 0; j < count; ++j) {
        teams[j] = teamOf[credits.number(first + j)];
      }
      const std::span<const TeamColumn::Code> block(teams.data(), count);
      slots.strTeam.setCodes(first, block);
      placed.pick(first, block);
    }
    toBlue[piece] = placed.takeBlue();
    toRed[piece] = placed.takeRed();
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
  const KillIndex& index = form.killIndex();
  // Who counts as placed is fixed when the pass begins: rows appended during
  // the pass lie beyond these counts.
  PageBackedVector<std::uint8_t> marks(index.names().size(), 0);
  markTeam(marks, form.nameIdsOf(form.List8), form.List8.count(), team_marks::kBlue);
  markTeam(marks, form.nameIdsOf(form.List9), form.List9.count(), team_marks::kRed);
  // Whether a row joins depends only on its name, so the names that join are
  // found from the records (read in order; with millions of distinct names,
  // half as many as the roster rows); the roster is read only when some name
  // joins, to append its rows in roster order.
  const bool anyJoins =
      markFirstRecordJoins(index, marks, pieceCount(index.records(), kMinimumRecordsPerPiece));
  if (!anyJoins) {
    form.quietTeamPass = tables;
    return;
  }
  const std::span<const std::uint32_t> rosterIds = form.nameIdsOf(form.List7);
  const std::size_t players = form.List7.count();
  const std::size_t pieces = pieceCount(players, kMinimumPlayersPerPiece);
  std::vector<RowsJoining> joining(pieces);
  forEachPiece(pieces, [&](std::size_t piece) {
    RowsJoining found;  // apart from the other pieces' (cache lines)
    for (std::size_t i = players * piece / pieces, last = players * (piece + 1) / pieces; i < last; ++i) {
      // A name outside the kill table is in no record and so is never placed.
      const std::uint32_t id = rosterIds[i];
      if (id == NameIds::kNone) continue;
      if ((marks[id] & team_marks::kJoinsBlue) != 0) found.blue.push_back(i);
      if ((marks[id] & team_marks::kJoinsRed) != 0) found.red.push_back(i);
    }
    joining[piece] = std::move(found);
  });
  bool appended = false;
  for (const RowsJoining& found : joining) {
    form.appendRowsOf(form.List8, form.List7, found.blue, rosterIds);
    form.appendRowsOf(form.List9, form.List7, found.red, rosterIds);
    appended = appended || !found.blue.empty() || !found.red.empty();
  }
  if (!appended) form.quietTeamPass = tables;
}

}  // namespace korvex
