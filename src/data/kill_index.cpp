#include "data/kill_index.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "data/weapon_methods.h"
#include "io/parallel.h"

namespace korvex {
namespace {

constexpr std::string_view kHimself = "Himself";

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
  if (!index.takeNumbers(killers, victims)) index.numberNames(killers, victims);
  index.codeMethods(methods);
  index.himself_ = index.names().find(kHimself);
  return index;
}

bool KillIndex::takeNumbers(const Table& killers, const Table& victims) {
  const NameIds* names = killers.names();
  if (names == nullptr || names != victims.names() || killers.count() != victims.count()) {
    return false;
  }
  const std::span<const std::uint32_t> k = killers.codes();
  const std::span<const std::uint32_t> v = victims.codes();
  // Numbered in order of appearance when each number is either one seen
  // before (a smaller one) or the next new one.
  std::uint32_t next = 0;
  for (std::size_t r = 0; r < k.size(); ++r) {
    for (const std::uint32_t id : {k[r], v[r]}) {
      if (id > next) return false;
      if (id == next) ++next;
    }
  }
  const bool himselfLast = names->size() == std::size_t{next} + 1 && names->name(next) == kHimself;
  if (!himselfLast && (names->size() != next || names->find(kHimself) == NameIds::kNone)) {
    return false;
  }
  killer = k;
  victim = v;
  shared_ = names;
  return true;
}

void KillIndex::numberNames(const Table& killers, const Table& victims) {
  const std::size_t n = killers.count();
  ownKiller_.resize(n);
  ownVictim_.resize(n);

  // Number the names piece by piece side by side, then map each piece's few
  // distinct names to the numbers of the whole table.
  const std::size_t pieces = pieceCount(n, kMinimumRecordsPerPiece);
  std::vector<NameIds> local(pieces);  // by piece
  const auto first = [&](std::size_t piece) { return n * piece / pieces; };
  forEachPiece(pieces, [&](std::size_t piece) {
    NameIds& pieceNames = local[piece];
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
        ownKiller_[k + i] = ids[2 * i];
        ownVictim_[k + i] = ids[2 * i + 1];
      }
    }
  });
  if (pieces == 1) {
    // One piece: its numbers are those of the whole table.
    own_ = std::move(local[0]);
  } else {
    std::vector<std::vector<std::uint32_t>> toGlobal(pieces);
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      const NameIds& pieceNames = local[piece];
      toGlobal[piece].resize(pieceNames.size());
      own_.internAll(pieceNames.names(), toGlobal[piece].data());
      local[piece] = NameIds();  // its memory goes before the next piece's names arrive
    }
    forEachPiece(pieces, [&](std::size_t piece) {
      const std::vector<std::uint32_t>& map = toGlobal[piece];
      for (std::size_t k = first(piece), last = first(piece + 1); k < last; ++k) {
        ownKiller_[k] = map[ownKiller_[k]];
        ownVictim_[k] = map[ownVictim_[k]];
      }
    });
  }
  own_.intern(kHimself);
  killer = ownKiller_;
  victim = ownVictim_;
}

void KillIndex::codeMethods(const Table& methods) {
  const std::size_t n = killer.size();
  method.resize(n);
  if (const NameIds* names = methods.names(); names != nullptr) {
    // A code for each distinct method text, then for each record.
    std::vector<std::uint8_t> codes(names->size());
    for (std::uint32_t id = 0; id < codes.size(); ++id) codes[id] = methodCode(names->name(id));
    const auto code = [&](const auto ids) {
      for (std::size_t k = 0; k < n; ++k) method[k] = codes[ids[k]];
    };
    if (methods.keepsCodesInBytes()) {
      code(methods.byteCodes());
    } else {
      code(methods.codes());
    }
    return;
  }
  MethodCodes codes;
  for (std::size_t k = 0; k < n; ++k) method[k] = codes.of(methods.row(k));
}

FirstRecords KillIndex::firstKills() const {
  const std::uint32_t himself = himself_;
  FirstRecords firstKill(names().size(), records());
  // Each name's first record is the first that sets it; once every name has
  // one the later records change nothing (with few players, within the
  // first records).
  std::size_t unset = firstKill.size();
  const auto note = [&](std::uint32_t id, std::size_t k) {
    if (firstKill[id] != kNoRecord) return;
    firstKill.set(id, k);
    --unset;
  };
  for (std::size_t k = 0; k < killer.size() && unset > 0; ++k) {
    note(killer[k], k);
    if (killer[k] != himself) note(victim[k], k);
  }
  return firstKill;
}

}  // namespace korvex
