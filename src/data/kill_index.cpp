#include "data/kill_index.h"

#include <algorithm>
#include <array>
#include <span>

#include "data/weapon_methods.h"
#include "io/parallel.h"

namespace korvex {
namespace {

std::uint8_t methodCode(std::string_view method) {
  if (method == "Suicide") return KillIndex::kSuicideMethod;
  if (const auto index = weaponIndex(method)) return static_cast<std::uint8_t>(*index);
  return KillIndex::kOtherMethod;
}

// Method texts are nearly always the rule table's own strings: each text is
// looked up among the tallies once.
class MethodCodes {
 public:
  std::uint8_t of(std::string_view method) {
    const std::uint32_t id = cache_.intern(ids_, method);
    if (id == codes_.size()) codes_.push_back(methodCode(method));
    return codes_[id];
  }

 private:
  NameIds ids_;
  TextAddressCache cache_;
  std::vector<std::uint8_t> codes_;
};

constexpr std::size_t kMinimumRecordsPerPiece = 64 * 1024;

}  // namespace

KillIndex KillIndex::build(const Table& killers, const Table& victims, const Table& methods) {
  KillIndex index;
  const std::size_t n = killers.count();
  index.killer.resize(n);
  index.victim.resize(n);
  index.method.resize(n);

  // Number the names piece by piece side by side, then map each piece's few
  // distinct names to the numbers of the whole table.
  const std::size_t pieces = pieceCount(n, kMinimumRecordsPerPiece);
  std::vector<NameIds> local(pieces);  // by piece
  const auto first = [&](std::size_t piece) { return n * piece / pieces; };
  forEachPiece(pieces, [&](std::size_t piece) {
    NameIds& pieceNames = local[piece];
    MethodCodes codes;
    // Killer and victim of each record, numbered a block of records at a time.
    constexpr std::size_t kBlock = 256;
    std::array<std::string_view, 2 * kBlock> block;
    std::array<std::uint32_t, 2 * kBlock> ids;
    for (std::size_t k = first(piece), last = first(piece + 1); k < last; k += kBlock) {
      const std::size_t count = std::min(kBlock, last - k);
      for (std::size_t i = 0; i < count; ++i) {
        block[2 * i] = killers.row(k + i);
        block[2 * i + 1] = victims.row(k + i);
      }
      pieceNames.internAll(std::span(block.data(), 2 * count), ids.data());
      for (std::size_t i = 0; i < count; ++i) {
        index.killer[k + i] = ids[2 * i];
        index.victim[k + i] = ids[2 * i + 1];
        index.method[k + i] = codes.of(methods.row(k + i));
      }
    }
  });
  if (pieces == 1) {
    // One piece: its numbers are those of the whole table.
    index.names = std::move(local[0]);
  } else {
    std::vector<std::vector<std::uint32_t>> toGlobal(pieces);
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      const NameIds& pieceNames = local[piece];
      toGlobal[piece].resize(pieceNames.size());
      index.names.internAll(pieceNames.names(), toGlobal[piece].data());
      local[piece] = NameIds();  // its memory goes before the next piece's names arrive
    }
    forEachPiece(pieces, [&](std::size_t piece) {
      const std::vector<std::uint32_t>& map = toGlobal[piece];
      for (std::size_t k = first(piece), last = first(piece + 1); k < last; ++k) {
        index.killer[k] = map[index.killer[k]];
        index.victim[k] = map[index.victim[k]];
      }
    });
  }
  const std::uint32_t himself = index.names.intern("Himself");

  index.firstKill.assign(index.names.size(), kNoRecord);
  for (std::size_t k = n; k-- > 0;) {
    index.firstKill[index.killer[k]] = k;
    if (index.killer[k] != himself) index.firstKill[index.victim[k]] = k;
  }
  return index;
}

}  // namespace korvex
