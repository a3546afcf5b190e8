#include "teams/first_record_joins.h"

#include <vector>

#include "data/page_allocator.h"
#include "io/parallel.h"

namespace korvex {
namespace {

using namespace team_marks;

// A bit per name.
class NameBits {
 public:
  explicit NameBits(std::size_t names) : words_((names + 63) / 64, 0) {}
  bool has(std::uint32_t id) const { return (words_[id / 64] >> (id % 64) & 1) != 0; }
  // Sets the bit; returns whether it was clear.
  bool add(std::uint32_t id) {
    std::uint64_t& word = words_[id / 64];
    const std::uint64_t bit = std::uint64_t{1} << (id % 64);
    const bool added = (word & bit) == 0;
    word |= bit;
    return added;
  }

 private:
  PageBackedVector<std::uint64_t> words_;
};

// The tables a name not placed joins with a partner of these marks.
constexpr std::uint8_t joinsWith(std::uint8_t partner) {
  return static_cast<std::uint8_t>((partner & kBlue) << 3 | (partner & kRed) << 1);
}
static_assert(joinsWith(kBlue) == kJoinsRed && joinsWith(kRed) == kJoinsBlue);

struct Joiner {
  std::uint32_t id;
  std::uint8_t joins;
};

// One piece of the records: the names it sees, and those whose first record
// in the piece lets them join.
struct PieceWalk {
  NameBits seen;
  std::vector<Joiner> joiners;
};

// Walks records first to last. seen(id) notes the name and returns whether
// it was new; join(id, joins) is called for each name whose first record
// lets it join. Once every name has been seen the later records change
// nothing: with few players the walk ends within the first records.
template <class Seen, class Join>
void walkRecords(const KillIndex& index, std::span<const std::uint8_t> marks, std::size_t first,
                 std::size_t last, Seen seen, Join join) {
  const std::uint32_t himself = index.himself();
  const std::uint32_t* const killers = index.killer.data();
  const std::uint32_t* const victims = index.victim.data();
  std::size_t unseen = marks.size();
  const auto meet = [&](std::uint32_t id, std::uint32_t partner) {
    if (!seen(id)) return;
    --unseen;
    if ((marks[id] & kPlaced) != 0) return;
    if (const std::uint8_t joins = joinsWith(marks[partner]); joins != 0) join(id, joins);
  };
  for (std::size_t k = first; k < last && unseen > 0; ++k) {
    const std::uint32_t killer = killers[k];
    const std::uint32_t victim = victims[k];
    meet(killer, victim);
    if (killer != himself) meet(victim, killer);
  }
}

}  // namespace

bool markFirstRecordJoins(const KillIndex& index, std::span<std::uint8_t> marks, std::size_t pieces) {
  const std::size_t records = index.records();
  bool any = false;
  if (pieces <= 1) {
    const auto seen = [marks](std::uint32_t id) {
      const bool added = (marks[id] & kSeen) == 0;
      marks[id] |= kSeen;
      return added;
    };
    // Joins are marked as found: later steps of the walk read only the
    // partners' teams.
    walkRecords(index, marks, 0, records, seen, [&](std::uint32_t id, std::uint8_t joins) {
      marks[id] |= joins;
      any = true;
    });
    return any;
  }
  std::vector<PieceWalk> walks;
  walks.reserve(pieces);
  for (std::size_t piece = 0; piece < pieces; ++piece) walks.push_back({NameBits(marks.size()), {}});
  forEachPiece(pieces, [&](std::size_t piece) {
    PieceWalk& walk = walks[piece];
    walkRecords(
        index, marks, records * piece / pieces, records * (piece + 1) / pieces,
        [&walk](std::uint32_t id) { return walk.seen.add(id); },
        [&walk](std::uint32_t id, std::uint8_t joins) { walk.joiners.push_back({id, joins}); });
  });
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    for (const Joiner& joiner : walks[piece].joiners) {
      bool earlier = false;
      for (std::size_t before = 0; before < piece && !earlier; ++before) earlier = walks[before].seen.has(joiner.id);
      if (earlier) continue;
      marks[joiner.id] |= joiner.joins;
      any = true;
    }
  }
  return any;
}

}  // namespace korvex
