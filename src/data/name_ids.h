#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/keyed_hash.h"

namespace korvex {

// Gives each distinct name a small number, by exact comparison: an open
// addressing hash table over views (the names are not copied).
//
// Names come from the log, so the table cannot trust them to spread: the
// hash is keyed per run, and should an operation still probe a long run of
// slots (names made to collide under the quick hash), the table changes for
// good to SipHash. Numbers never depend on the hash.
// One table is used by one thread at a time.
class NameIds {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  explicit NameIds(const HashKey& key = runHashKey()) : key_(key) {}

  // The name's number; a new name gets the next one.
  std::uint32_t intern(std::string_view name);
  // The name's number, or kNone when it has none.
  std::uint32_t find(std::string_view name) const;

  std::size_t size() const { return names_.size(); }
  std::string_view name(std::uint32_t id) const { return names_[id]; }

  // Whether the table has given up the quick hash.
  bool usesSipHash() const { return sip_; }

 private:
  // More probes than this for one operation, at a load of at most one
  // half, do not happen by chance.
  static constexpr std::size_t kLongProbe = 200;

  std::uint64_t hash(std::string_view name) const {
    return sip_ ? sipHash13(name, key_) : quickHash(name, key_);
  }
  void rebuild(std::size_t slotCount);

  HashKey key_;
  bool sip_ = false;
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
