#include "data/name_ids.h"

namespace korvex {

std::uint32_t NameIds::find(std::string_view name) const {
  if (slots_.empty()) return kNone;
  const std::uint64_t h = hash(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) return kNone;
    if (sameHash(slot, h) && sameText(names_[idOf(slot)], name)) return idOf(slot);
  }
}

std::uint32_t NameIds::internSlowly(std::string_view name) {
  if ((names_.size() + 1) * 2 > slots_.size()) rebuild(slots_.empty() ? 64 : slots_.size() * 2);
  for (;;) {
    const std::uint64_t h = hash(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t probes = 0;
    std::size_t i = h & mask;
    for (; slots_[i] != 0; i = (i + 1) & mask, ++probes) {
      const std::uint64_t slot = slots_[i];
      if (sameHash(slot, h) && sameText(names_[idOf(slot)], name)) return idOf(slot);
    }
    if (probes > kLongProbe && !sip_) {
      sip_ = true;
      rebuild(slots_.size());
      continue;
    }
    const auto id = static_cast<std::uint32_t>(names_.size());
    names_.push_back(name);
    slots_[i] = slotOf(h, id);
    return id;
  }
}

void NameIds::rebuild(std::size_t slotCount) {
  slots_.assign(slotCount, 0);
  const std::size_t mask = slotCount - 1;
  for (std::uint32_t id = 0; id < names_.size(); ++id) {
    const std::uint64_t h = hash(names_[id]);
    std::size_t i = h & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slotOf(h, id);
  }
}

}  // namespace korvex
