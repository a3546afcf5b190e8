#include "data/name_ids.h"

namespace korvex {

std::uint32_t NameIds::find(std::string_view name) const {
  if (slots_.empty()) return kNone;
  const std::uint64_t h = hash(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const std::uint32_t slot = slots_[i];
    if (slot == 0) return kNone;
    const std::uint32_t id = slot - 1;
    if (hashes_[id] == static_cast<std::uint32_t>(h) && names_[id] == name) return id;
  }
}

std::uint32_t NameIds::intern(std::string_view name) {
  if ((names_.size() + 1) * 2 > slots_.size()) rebuild(slots_.empty() ? 64 : slots_.size() * 2);
  for (;;) {
    const std::uint64_t h = hash(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t probes = 0;
    std::size_t i = h & mask;
    for (; slots_[i] != 0; i = (i + 1) & mask, ++probes) {
      const std::uint32_t id = slots_[i] - 1;
      if (hashes_[id] == static_cast<std::uint32_t>(h) && names_[id] == name) return id;
    }
    if (probes > kLongProbe && !sip_) {
      sip_ = true;
      rebuild(slots_.size());
      continue;
    }
    const auto id = static_cast<std::uint32_t>(names_.size());
    names_.push_back(name);
    hashes_.push_back(static_cast<std::uint32_t>(h));
    slots_[i] = id + 1;
    return id;
  }
}

void NameIds::rebuild(std::size_t slotCount) {
  slots_.assign(slotCount, 0);
  const std::size_t mask = slotCount - 1;
  for (std::uint32_t id = 0; id < names_.size(); ++id) {
    const std::uint64_t h = hash(names_[id]);
    hashes_[id] = static_cast<std::uint32_t>(h);
    std::size_t i = h & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = id + 1;
  }
}

}  // namespace korvex
