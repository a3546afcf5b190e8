#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvex {

// Gives each distinct name a small number, by exact comparison: an open
// addressing hash table over views (the names are not copied).
class NameIds {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // The name's number; a new name gets the next one.
  std::uint32_t intern(std::string_view name);
  // The name's number, or kNone when it has none.
  std::uint32_t find(std::string_view name) const;

  std::size_t size() const { return names_.size(); }
  std::string_view name(std::uint32_t id) const { return names_[id]; }

 private:
  static std::uint64_t hash(std::string_view name);
  void grow();

  std::vector<std::string_view> names_;
  std::vector<std::uint32_t> slots_;  // id + 1, or 0 for an empty slot
  std::vector<std::uint32_t> hashes_; // low bits of each name's hash, by id
};

// In front of NameIds for texts that are nearly always a few fixed strings of
// the program (methods, labels): remembers the number of each address seen,
// so those texts are hashed once, not once per row.
class TextAddressCache {
 public:
  std::uint32_t intern(NameIds& ids, std::string_view text) {
    Entry& entry = entries_[(reinterpret_cast<std::uintptr_t>(text.data()) >> 3) % kEntries];
    if (entry.data != text.data() || entry.size != text.size()) {
      entry = {text.data(), text.size(), ids.intern(text)};
    }
    return entry.id;
  }

 private:
  static constexpr std::size_t kEntries = 256;
  struct Entry {
    const char* data = nullptr;
    std::size_t size = SIZE_MAX;  // matches no text, not even an empty one
    std::uint32_t id = 0;
  };
  Entry entries_[kEntries];
};

}  // namespace korvex
