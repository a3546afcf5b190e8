#include "data/name_ids.h"

#include <cstring>

namespace korvex {

std::uint64_t NameIds::hash(std::string_view name) {
  // FNV-1a over 8-byte words, then a final mix: quick on short names.
  std::uint64_t h = 0xcbf29ce484222325ULL ^ name.size();
  const char* p = name.data();
  std::size_t n = name.size();
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * 0x100000001b3ULL;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  std::uint64_t tail = 0;
  for (std::size_t i = 0; i < n; ++i) tail |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  h = (h ^ tail) * 0x100000001b3ULL;
  h ^= h >> 32;
  h *= 0xd6e8feb86659fd93ULL;
  h ^= h >> 32;
  return h;
}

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
  if ((names_.size() + 1) * 2 > slots_.size()) grow();
  const std::uint64_t h = hash(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const std::uint32_t slot = slots_[i];
    if (slot == 0) {
      const auto id = static_cast<std::uint32_t>(names_.size());
      names_.push_back(name);
      hashes_.push_back(static_cast<std::uint32_t>(h));
      slots_[i] = id + 1;
      return id;
    }
    const std::uint32_t id = slot - 1;
    if (hashes_[id] == static_cast<std::uint32_t>(h) && names_[id] == name) return id;
  }
}

void NameIds::grow() {
  const std::size_t size = slots_.empty() ? 64 : slots_.size() * 2;
  slots_.assign(size, 0);
  const std::size_t mask = size - 1;
  for (std::uint32_t id = 0; id < names_.size(); ++id) {
    std::size_t i = hash(names_[id]) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = id + 1;
  }
}

}  // namespace korvex
