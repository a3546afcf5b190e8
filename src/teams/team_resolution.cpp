#include "teams/team_resolution.h"

#include <vector>

#include "teams/flag_credits.h"

namespace korvex {
namespace {

constexpr std::array<std::size_t, kFlagKindCount> kSplitOrder{0, 1, 2, 3, 4, 5};

// For each name of the kill index, its first row in a team table, or none.
std::vector<std::uint64_t> firstRows(const Table& team, const KillIndex& index) {
  std::vector<std::uint64_t> rows(index.names.size(), KillIndex::kNoRecord);
  for (std::size_t r = team.count(); r-- > 0;) {
    const std::uint32_t id = index.names.find(team.row(r));
    if (id != NameIds::kNone) rows[id] = r;
  }
  return rows;
}

}  // namespace

void SplitByColor(Form1& form) {
  PlayerSlots& slots = form.slots;
  const std::size_t players = form.List7.count();
  slots.ensure(players);
  for (std::string& team : slots.strTeam) team.clear();

  std::vector<std::string_view> names(form.List7.rows().begin(), form.List7.rows().end());
  const FlagCredits credits(form.flagEventIndex(), names);
  for (std::size_t i = 0; i < players; ++i) {
    slots.strName[i] = names[i];
    slots.strTeam[i] = FlagCredits::teamAfter(credits.credit(i), kSplitOrder, slots.strTeam[i]);
  }
  for (std::size_t i = 0; i < players; ++i) {
    if (slots.strTeam[i] == "Blue") form.List8.appendStored(names[i]);
    if (slots.strTeam[i] == "Red") form.List9.appendStored(names[i]);
  }
}

void subCheckTeam(Form1& form) {
  const KillIndex& index = form.killIndex();
  // Who counts as placed is fixed when the pass begins: rows appended during
  // the pass lie beyond these counts.
  const std::size_t blueCount = form.List8.count();
  const std::size_t redCount = form.List9.count();
  const std::vector<std::uint64_t> blueRow = firstRows(form.List8, index);
  const std::vector<std::uint64_t> redRow = firstRows(form.List9, index);
  auto inBlue = [&](std::uint32_t id) { return blueRow[id] < blueCount; };
  auto inRed = [&](std::uint32_t id) { return redRow[id] < redCount; };

  const std::size_t players = form.List7.count();
  for (std::size_t i = 0; i < players; ++i) {
    const std::string_view name = form.List7.row(i);
    const std::uint32_t id = index.names.find(name);
    // A name outside the kill table is in no record and so is never placed.
    if (id == NameIds::kNone || inBlue(id) || inRed(id)) continue;
    const std::uint64_t k = std::min(index.firstAsKiller[id], index.firstAsKillVictim[id]);
    if (k == KillIndex::kNoRecord) continue;
    // The four checks of the first record that stops the scan; records
    // before it are suicides of this player and change nothing.
    const std::uint32_t killer = index.killer[k];
    const std::uint32_t victim = index.victim[k];
    if (killer == id) {
      if (inBlue(victim)) form.List9.appendStored(name);
      if (inRed(victim)) form.List8.appendStored(name);
    }
    if (victim == id && index.names.name(killer) != "Himself") {
      if (inBlue(killer)) form.List9.appendStored(name);
      if (inRed(killer)) form.List8.appendStored(name);
    }
  }
}

}  // namespace korvex
