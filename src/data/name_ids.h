#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "data/keyed_hash.h"
#include "data/name_list.h"
#include "data/row_vector.h"

namespace korvex {

// Gives each distinct name a small number, by exact comparison: an open
// addressing hash table over the names where they stand (not copied; each
// kept in 8 bytes, as a PackedName), its slots 4 bytes each.
//
// Names come from the log, so the table cannot trust them to spread: the
// hash is keyed per run, and should an operation still probe a long run of
// slots (names made to collide under the quick hash), the table changes for
// good to SipHash. Numbers never depend on the hash.
// One table is used by one thread at a time (find() and findAll()
// included, which may write the table: see releaseLookup), except that
// while the slots are there (never released, or put back since) they only
// read, and any number of threads may find() and findAll() at once.
class NameIds {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  explicit NameIds(const HashKey& key = runHashKey()) : key_(key) {}

  // The name's number; a new name gets the next one.
  std::uint32_t intern(std::string_view name) { return internHashed(name, hash(name)); }

  // The numbers of many names at once, as intern() one after the other
  // would give them (ids[i] for names[i]). Reads the table's slots a few
  // names ahead, so that with millions of distinct names the misses of the
  // cache overlap instead of following one another.
  void internAll(NameList names, std::uint32_t* ids);

  // The name's number, or kNone when it has none.
  std::uint32_t find(std::string_view name) const;
  // find() of many names at once (ids[i] for names[i]), reading the slots
  // a few names ahead, as internAll() does.
  void findAll(NameList names, std::uint32_t* ids) const;

  std::size_t size() const { return names_.size(); }
  std::string_view name(std::uint32_t id) const { return names_[id].view(oddNames_.data()); }
  // Every name, by number.
  NameList names() const { return NameList(names_.data(), names_.size(), oddNames_.data()); }

  // Room for `count` names in all, made at once: slots for that many (each
  // name placed again once, not once for every doubling on the way) and
  // room for their packed names. Memory set aside is not touched until
  // names fill it; no room is given back.
  void reserve(std::size_t count);
  // How many names the table holds before its slots must grow.
  std::size_t room() const { return slots_.size() / 2; }

  // Whether the table has given up the quick hash.
  bool usesSipHash() const { return sip_; }

  // Frees the slots while the names and their numbers stay: for when the
  // names are only read by number for a while. The next find() or intern()
  // places every name again first (so even find() then writes the table).
  void releaseLookup();

  // Equal texts; short ones (most names) by a few word compares.
  static bool sameText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (p == q) return true;  // rows of later tables are often the very views stored here
    if (n >= 8 && n <= 16) return word8(p) == word8(q) && word8(p + n - 8) == word8(q + n - 8);
    if (n >= 4 && n < 8) return word4(p) == word4(q) && word4(p + n - 4) == word4(q + n - 4);
    if (n > 16) return std::memcmp(p, q, n) == 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] != q[i]) return false;
    }
    return true;
  }

 private:
  friend class NameJoin;  // fills the slots side by side

  // More probes than this for one operation, at a load of at most one
  // half, do not happen by chance.
  static constexpr std::size_t kLongProbe = 200;
  // The slots of a table that has any.
  static constexpr std::size_t kFewestSlots = 64;

  // find() with the name's hash h, once the slots are there.
  std::uint32_t findHashed(std::string_view name, std::uint64_t h) const;
  // intern() with the name's hash h, worked out under the current hash.
  std::uint32_t internHashed(std::string_view name, std::uint64_t h) {
    // The common case inline: room left, and a short probe.
    if ((names_.size() + 1) * 2 <= slots_.size()) {
      const std::size_t mask = slots_.size() - 1;
      const std::uint32_t idMask = this->idMask();
      std::size_t i = h & mask;
      for (std::size_t probes = 0; probes <= kLongProbe; ++probes, i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0) {
          const auto id = static_cast<std::uint32_t>(names_.size());
          keep(name);
          slots_[i] = slotOf(h, id, idMask);
          return id;
        }
        if (sameTag(slot, h, idMask) && sameText(this->name(idOf(slot, idMask)), name)) return idOf(slot, idMask);
      }
    }
    return internSlowly(name);
  }
  std::uint64_t hash(std::string_view name) const {
    return sip_ ? sipHash13(name, key_) : quickHash(name, key_);
  }
  std::uint32_t internSlowly(std::string_view name);
  // Appends the name to names_.
  void keep(std::string_view name) {
    PackedName packed;
    if (!PackedName::pack(name, packed)) [[unlikely]] packed = keepOdd(name);
    names_.push_back(packed);
  }
  // A name a PackedName cannot hold, among the odd names.
  PackedName keepOdd(std::string_view name) {
    oddNames_.push_back(name);
    return PackedName::odd(oddNames_.size() - 1);
  }
  // Twice the slots, every name placed again by its hash.
  void grow();
  // At least `count` slots (a power of two), every name placed again.
  void growTo(std::size_t count);
  // The slots that keep `names` names at most half full.
  static std::size_t slotsFor(std::size_t names) {
    return std::bit_ceil(std::max(kFewestSlots, (names + 1) * 2));
  }
  // Every name hashed again (after the change of hash).
  void rehash();
  void place(std::uint64_t h, std::uint32_t id) const;
  // Slots for the names there are, after releaseLookup().
  void restoreLookup() const;
  // Every name into the empty slots, by the hash in use.
  void placeAll() const;
  static std::uint64_t word8(const char* at) {
    std::uint64_t v;
    std::memcpy(&v, at, 8);
    return v;
  }
  static std::uint32_t word4(const char* at) {
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
  }
  // A slot holds its name's id + 1 in the low bits, as many as the slots
  // need to tell every place (at most half of them hold a name, so the
  // numbers fit), and above them bits of the name's hash that its place
  // does not depend on: one load of 4 bytes tells a different name from a
  // likely match. 0 is empty. The more slots, the fewer bits of the hash
  // (10 of them with four million slots, none past 2^32): a match of those
  // bits is only checked by comparing the names.
  std::uint32_t idMask() const {
    return slots_.size() > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(slots_.size() - 1);
  }
  static std::uint32_t tagOf(std::uint64_t hash, std::uint32_t idMask) {
    return static_cast<std::uint32_t>(hash >> 32) & ~idMask;
  }
  static std::uint32_t slotOf(std::uint64_t hash, std::uint32_t id, std::uint32_t idMask) {
    return tagOf(hash, idMask) | (id + 1);
  }
  static bool sameTag(std::uint32_t slot, std::uint64_t hash, std::uint32_t idMask) {
    return (slot & ~idMask) == tagOf(hash, idMask);
  }
  static std::uint32_t idOf(std::uint32_t slot, std::uint32_t idMask) { return (slot & idMask) - 1; }
  // The slot with another id, its hash bits kept.
  static std::uint32_t withId(std::uint32_t slot, std::uint32_t id, std::uint32_t idMask) {
    return (slot & ~idMask) | (id + 1);
  }

  HashKey key_;
  bool sip_ = false;
  // Both from page memory: with millions of names they grow without a copy
  // of the names, the slots come zero-filled, and huge pages spare the
  // probes, which land anywhere in the slots, most of their misses of the
  // address translation.
  PageVector<PackedName> names_;
  std::vector<std::string_view> oddNames_;  // the names a PackedName cannot hold
  // (Mutable: find() restores them after releaseLookup().)
  mutable PageVector<std::uint32_t> slots_;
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
