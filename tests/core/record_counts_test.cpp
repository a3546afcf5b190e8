#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/test_names.h"
#include "data/kill_index.h"
#include "data/weapon_methods.h"
#include "stats/record_counts.h"

namespace korvex {
namespace {

struct CountsCase {
  const char* what;
  std::size_t records;
  std::size_t names;
  std::size_t players;  // team players among the names, each with a first slot
  bool tallyInWalk;     // whether the walk tallies the weapons itself
};

// A random kill table over `names` names and "Himself", with every tally's
// method, suicides and methods of no tally, and the team players among its
// names.
class RandomKillTable {
 public:
  explicit RandomKillTable(const CountsCase& c)
      : killers_(arena_), victims_(arena_), methods_(arena_), playerOf_(c.names + 1) {
    std::mt19937 random(static_cast<std::uint32_t>(c.records * 31 + c.players));
    const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const auto name = [&] { return "n" + std::to_string(below(c.names)); };
    for (std::size_t k = 0; k < c.records; ++k) {
      const std::size_t kind = below(10);
      if (kind == 0) {
        killers_.append(below(4) == 0 ? name() : "Himself");
        victims_.append(name());
        methods_.append("Suicide");
      } else {
        killers_.append(name());
        victims_.append(name());
        methods_.append(kind == 1 ? std::string("No Such Weapon") : std::string(kWeaponMethods[below(kWeaponCount)]));
      }
    }
    index_ = KillIndex::build(killers_, victims_, methods_);
    // The players are the first names the index numbers; each has its first
    // slot among slots that a second row of the same name or a name outside
    // the kill table may take too.
    const std::size_t players = std::min(c.players, index_.names().size());
    for (std::uint32_t id = 0; id < players; ++id) playerOf_.mark(id);
    playerOf_.settle(NameIds::kNone);
    std::size_t slot = 0;
    for (std::uint32_t id = 0; id < players; ++id) {
      playerOf_.of(id) = id;
      slot += 1 + below(3);
      firstSlot_.push_back(static_cast<std::uint32_t>(slot));
    }
    slots_ = slot + 2;
  }

  const KillIndex& index() const { return index_; }
  CountedPlayers players() const { return {playerOf_, firstSlot_, slots_}; }

 private:
  TextArena arena_;
  Table killers_, victims_, methods_;
  KillIndex index_;
  MarkedNumbers playerOf_;
  std::vector<std::uint32_t> firstSlot_;
  std::size_t slots_ = 0;
};

class RecordCountsInPieces : public testing::TestWithParam<CountsCase> {};

TEST_P(RecordCountsInPieces, AddUpToTheCountsOfOneWalk) {
  const CountsCase& c = GetParam();
  const RandomKillTable table(c);
  ASSERT_EQ(table.players().tallyInWalk(c.records), c.tallyInWalk);
  PageBackedVector<char> takenInOne(c.records, false);
  const RecordCounts one = countRecords(table.index(), table.players(), 1, takenInOne);
  ASSERT_EQ(one.weaponRecords.empty(), c.tallyInWalk);
  for (const std::size_t pieces : {2, 3, 7}) {
    SCOPED_TRACE(std::to_string(pieces) + " pieces");
    PageBackedVector<char> taken(c.records, false);
    const RecordCounts counts = countRecords(table.index(), table.players(), pieces, taken);
    EXPECT_EQ(counts.kills, one.kills);
    EXPECT_EQ(counts.deaths, one.deaths);
    EXPECT_EQ(counts.weapons, one.weapons);
    EXPECT_EQ(counts.weaponRecords, one.weaponRecords);
    EXPECT_EQ(counts.suicides, one.suicides);
    EXPECT_EQ(taken, takenInOne);
  }
}

INSTANTIATE_TEST_SUITE_P(
    RecordCounts, RecordCountsInPieces,
    testing::Values(CountsCase{"few players, tallied in the walk", 5000, 20, 6, true},
                    CountsCase{"many players, tallied by slot", 300, 80, 50, false},
                    CountsCase{"no team player", 700, 10, 0, true},
                    CountsCase{"no records", 0, 1, 0, true}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

// Counts by player take 4 bytes while no count can pass them (the records
// number at most 2^32 - 1), 8 from there on; either way a count as high as
// the records reads back, below 0 never being reached.
TEST(PlayerCounts, TakeFourBytesWhileTheRecordsFitThem) {
  struct WidthCase {
    std::size_t records;
    std::size_t bytesPerCount;
  };
  const WidthCase cases[] = {{0, 4}, {1, 4}, {UINT32_MAX, 4}, {std::size_t{UINT32_MAX} + 1, 8}, {SIZE_MAX, 8}};
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.records << " records");
    PlayerCounts counts(3, c.records);
    PlayerCounts more(3, c.records);
    ASSERT_EQ(counts.bytesPerCount(), c.bytesPerCount);
    const Count highest = static_cast<Count>(std::min<std::size_t>(c.records, INT64_MAX));
    if (c.bytesPerCount == 4) {
      counts.data<std::uint32_t>()[1] = static_cast<std::uint32_t>(highest);
      more.data<std::uint32_t>()[2] = 1;
    } else {
      counts.data<Count>()[1] = highest;
      more.data<Count>()[2] = 1;
    }
    counts.add(more);
    counts.decrement(2);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], highest);
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(counts.size(), 3u);
  }
}

}  // namespace
}  // namespace korvex
