#include "data/name_ids.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "data/look_ahead.h"

namespace korvex {

std::uint32_t NameIds::find(std::string_view name) const {
  if (slots_.empty()) {
    if (names_.empty()) return kNone;
    restoreLookup();
  }
  return findHashed(name, hash(name));
}

std::uint32_t NameIds::findHashed(std::string_view name, std::uint64_t h) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t idMask = this->idMask();
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const std::uint32_t slot = slots_[i];
    if (slot == 0) return kNone;
    if (sameTag(slot, h, idMask) && sameText(this->name(idOf(slot, idMask)), name)) return idOf(slot, idMask);
  }
}

void NameIds::findAll(NameList names, std::uint32_t* ids) const {
  if (slots_.empty()) {
    for (std::size_t i = 0; i < names.size(); ++i) ids[i] = find(names[i]);
    return;
  }
  // Three reads wait on one another for a name the table holds: its slot,
  // the number's entry among the names, and that name's text. A block of
  // names asks for each of them in turn (for the first slot probed, where
  // most names are found), so that the misses of the block overlap.
  constexpr std::size_t kBlock = 32;
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t idMask = this->idMask();
  std::uint64_t hashes[kBlock];
  std::uint32_t matches[kBlock];
  for (std::size_t first = 0; first < names.size(); first += kBlock) {
    const std::size_t count = std::min(kBlock, names.size() - first);
    for (std::size_t j = 0; j < count; ++j) {
      hashes[j] = hash(names[first + j]);
      prefetch(&slots_[hashes[j] & mask]);
    }
    for (std::size_t j = 0; j < count; ++j) {
      const std::uint32_t slot = slots_[hashes[j] & mask];
      matches[j] = slot != 0 && sameTag(slot, hashes[j], idMask) ? idOf(slot, idMask) : kNone;
      if (matches[j] != kNone) prefetch(&names_[matches[j]]);
    }
    for (std::size_t j = 0; j < count; ++j) {
      if (matches[j] != kNone) prefetch(name(matches[j]).data());
    }
    for (std::size_t j = 0; j < count; ++j) ids[first + j] = findHashed(names[first + j], hashes[j]);
  }
}

void NameIds::internAll(NameList names, std::uint32_t* ids) {
  const bool sipBefore = sip_;
  lookAhead<16>(
      names, 0, names.size(), [this](std::string_view name) { return hash(name); },
      [this](std::uint64_t h) -> const void* {
        return slots_.empty() ? nullptr : &slots_[h & (slots_.size() - 1)];
      },
      [&](std::size_t i, std::uint64_t h) {
        // Should the table change its hash in between, the hashes looked up
        // ahead are of the old one.
        ids[i] = sip_ == sipBefore ? internHashed(names[i], h) : intern(names[i]);
      });
}

std::uint32_t NameIds::internSlowly(std::string_view name) {
  if ((names_.size() + 1) * 2 > slots_.size()) grow();
  for (;;) {
    const std::uint64_t h = hash(name);
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t idMask = this->idMask();
    std::size_t probes = 0;
    std::size_t i = h & mask;
    for (; slots_[i] != 0; i = (i + 1) & mask, ++probes) {
      const std::uint32_t slot = slots_[i];
      if (sameTag(slot, h, idMask) && sameText(this->name(idOf(slot, idMask)), name)) return idOf(slot, idMask);
    }
    if (probes > kLongProbe && !sip_) {
      sip_ = true;
      rehash();
      continue;
    }
    const auto id = static_cast<std::uint32_t>(names_.size());
    keep(name);
    slots_[i] = slotOf(h, id, idMask);
    return id;
  }
}

void NameIds::releaseLookup() {
  if (!names_.empty()) slots_ = {};
}

void NameIds::reserve(std::size_t count) {
  names_.reserve(count);
  growTo(slotsFor(count));
}

void NameIds::restoreLookup() const {
  // At most half full, as intern() keeps the table.
  slots_ = PageVector<std::uint32_t>::zeroed(slotsFor(names_.size()));
  placeAll();
}

void NameIds::placeAll() const {
  const std::size_t mask = slots_.size() - 1;
  lookAhead<16>(
      names(), 0, names_.size(), [this](std::string_view name) { return hash(name); },
      [this, mask](std::uint64_t h) -> const void* { return &slots_[h & mask]; },
      [this](std::size_t id, std::uint64_t h) { place(h, static_cast<std::uint32_t>(id)); });
}

void NameIds::place(std::uint64_t h, std::uint32_t id) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = h & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = slotOf(h, id, idMask());
}

void NameIds::grow() { growTo(slots_.empty() ? slotsFor(names_.size()) : slots_.size() * 2); }

void NameIds::growTo(std::size_t count) {
  if (count <= slots_.size()) return;
  if (slots_.empty()) {
    slots_ = PageVector<std::uint32_t>::zeroed(count);
  } else {
    // The slots grow where they are (a new block would be fresh memory
    // beside the old one), and every name is placed again: a slot keeps
    // too few bits of the hash to find its place among more slots.
    slots_.growUninitialized(count - slots_.size());
    std::fill(slots_.begin(), slots_.end(), 0);
  }
  placeAll();
}

void NameIds::rehash() {
  std::fill(slots_.begin(), slots_.end(), 0);
  placeAll();
}

}  // namespace korvex
