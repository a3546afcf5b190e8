#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/name_ids.h"
#include "colliding_names.h"

namespace korvex {
namespace {

using test_names::collidingName;

// Numbers in order of first appearance, exact and case-sensitive; the empty
// name and names with any bytes are names like others.
TEST(NameIds, NumbersEachDistinctNameOnceInOrderOfArrival) {
  const std::vector<std::string> names = {"Bob", "bob", "", "Bobby", std::string("B\0b", 3), "Bob ", "\xff"};
  NameIds ids;
  for (std::uint32_t round = 0; round < 2; ++round) {
    for (std::uint32_t i = 0; i < names.size(); ++i) EXPECT_EQ(ids.intern(names[i]), i) << names[i];
  }
  EXPECT_EQ(ids.size(), names.size());
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(ids.find(names[i]), i);
    EXPECT_EQ(ids.name(i), names[i]);
  }
  EXPECT_EQ(ids.find("Bo"), NameIds::kNone);
}

// Names of every length around the quick hash's block sizes keep their own
// numbers through the table's growth.
TEST(NameIds, KeepsNumbersThroughGrowthForEveryLength) {
  std::vector<std::string> names;
  for (std::size_t length = 0; length <= 70; ++length) {
    for (char c : std::string("abAB")) names.push_back(std::string(length, 'x') + c);
  }
  NameIds ids;
  for (const std::string& name : names) ids.intern(name);
  ASSERT_EQ(ids.size(), names.size());
  for (std::uint32_t i = 0; i < names.size(); ++i) EXPECT_EQ(ids.find(names[i]), i);
  EXPECT_FALSE(ids.usesSipHash());
}

// With a key whose second word is 0, the quick hash gives every 12-byte name
// that begins with eight zero bytes the same value: the table notices the
// long probes, changes to SipHash and numbers them all as before.
TEST(NameIds, NamesThatCollideMakeTheTableChangeToSipHash) {
  NameIds ids(HashKey{12345, 0});
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < 5000; ++i) names.push_back(collidingName(i));
  EXPECT_EQ(quickHash(names[0], HashKey{12345, 0}), quickHash(names[1], HashKey{12345, 0}));
  for (std::uint32_t i = 0; i < names.size(); ++i) ASSERT_EQ(ids.intern(names[i]), i);
  EXPECT_TRUE(ids.usesSipHash());
  for (std::uint32_t i = 0; i < names.size(); ++i) ASSERT_EQ(ids.find(names[i]), i);
  EXPECT_EQ(ids.intern(names[17]), 17u);
}

// The table doubles its slots in place, moving every name within them.
// Names whose hashes end in six set bits begin their probe at the last slot
// of a table of 64 slots, and at the last slot or a middle one of larger
// tables: their runs of full slots go on at the first slot, mixed with names
// that land anywhere, and each growth sends some of them up and leaves others
// where they are. Every name keeps its number and is found again after each
// growth.
TEST(NameIds, RunsOfSlotsThatWrapAroundSurviveGrowth) {
  const HashKey key{0x243F6A8885A308D3, 0x13198A2E03707344};
  std::vector<std::string> names;
  for (std::uint32_t i = 0; names.size() < 2000; ++i) {
    std::string name = "w" + std::to_string(i);
    if (i % 4 == 0 || (quickHash(name, key) & 63) == 63) names.push_back(std::move(name));
  }
  NameIds ids(key);
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(ids.intern(names[i]), i);
    if (std::has_single_bit(i)) {
      for (std::uint32_t j = 0; j <= i; ++j) ASSERT_EQ(ids.find(names[j]), j) << "after " << i;
    }
  }
  for (std::uint32_t i = 0; i < names.size(); ++i) ASSERT_EQ(ids.find(names[i]), i);
  EXPECT_EQ(ids.find("w"), NameIds::kNone);
  EXPECT_FALSE(ids.usesSipHash());
}

// Numbering many names at once gives what numbering them one by one gives:
// through the table's growth, for names seen before, and when the table
// changes to SipHash in the middle of a batch (the hashes it looked up ahead
// are then of the old hash).
TEST(NameIds, NumbersABatchAsOneByOne) {
  struct Case {
    const char* what;
    HashKey key;
    std::vector<std::string> names;
    bool sipAfter;
  };
  std::vector<std::string> mixed, colliding;
  for (std::uint32_t i = 0; i < 3000; ++i) mixed.push_back("p" + std::to_string(i % 1700 * 7919 % 1700));
  for (std::uint32_t i = 0; i < 3000; ++i) colliding.push_back(collidingName(i % 2000));
  const std::vector<Case> cases = {{"distinct and repeated names", runHashKey(), mixed, false},
                                   {"names that collide in the quick hash", HashKey{12345, 0}, colliding, true}};
  for (const Case& c : cases) {
    NameIds oneByOne(c.key), batch(c.key);
    std::vector<std::uint32_t> expected;
    for (const std::string& name : c.names) expected.push_back(oneByOne.intern(name));
    std::vector<std::string_view> views(c.names.begin(), c.names.end());
    std::vector<std::uint32_t> got(views.size());
    // Batches of uneven sizes, the first smaller than the look-ahead.
    for (std::size_t at = 0, size = 3; at < views.size(); at += size, size = size * 3 % 1000 + 1) {
      const std::size_t count = std::min(size, views.size() - at);
      batch.internAll(std::span(views).subspan(at, count), got.data() + at);
    }
    EXPECT_EQ(got, expected) << c.what;
    EXPECT_EQ(batch.size(), oneByOne.size()) << c.what;
    EXPECT_EQ(batch.usesSipHash(), c.sipAfter) << c.what;
  }
}

// Many names looked up at once give what find() gives one by one: names
// there and not (some of the same hash as names there), under either hash,
// with the slots released, and in batches smaller than the look-ahead.
TEST(NameIds, FindsABatchAsOneByOne) {
  struct Case {
    const char* what;
    HashKey key;
    std::vector<std::string> held;
    bool release;
  };
  std::vector<std::string> plain, colliding, sameHash, asked;
  for (std::uint32_t i = 0; i < 3000; ++i) plain.push_back("p" + std::to_string(i * 7));
  for (std::uint32_t i = 0; i < 3000; ++i) colliding.push_back(collidingName(i * 3));
  for (std::uint32_t i = 0; i < 100; ++i) sameHash.push_back(collidingName(i));  // too few to leave the quick hash
  for (std::uint32_t i = 0; i < 4000; ++i) asked.push_back(i % 2 == 0 ? "p" + std::to_string(i) : collidingName(i));
  asked.push_back("");
  const std::vector<Case> cases = {{"quick hash", runHashKey(), plain, false},
                                   {"SipHash after collisions", HashKey{12345, 0}, colliding, false},
                                   {"names of one quick hash", HashKey{12345, 0}, sameHash, false},
                                   {"released slots", runHashKey(), plain, true},
                                   {"empty table", runHashKey(), {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NameIds ids(c.key);
    for (const std::string& name : c.held) ids.intern(name);
    std::vector<std::uint32_t> expected;
    for (const std::string& name : asked) expected.push_back(ids.find(name));
    if (c.release) ids.releaseLookup();
    std::vector<std::string_view> views(asked.begin(), asked.end());
    std::vector<std::uint32_t> got(views.size(), 7);
    for (std::size_t at = 0, size = 3; at < views.size(); at += size, size = size * 3 % 1000 + 1) {
      const std::size_t count = std::min(size, views.size() - at);
      ids.findAll(std::span(views).subspan(at, count), got.data() + at);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ids.size(), c.held.size());
  }
}

// A table whose slots were released numbers names as before: looked up,
// interned again or anew, one by one or in a batch, under either hash, and
// released more than once.
TEST(NameIds, ReleasedSlotsComeBackWithTheSameNumbers) {
  struct Case {
    const char* what;
    HashKey key;
    std::vector<std::string> names;
    bool sip;
  };
  std::vector<std::string> plain, colliding;
  for (std::uint32_t i = 0; i < 3000; ++i) plain.push_back("p" + std::to_string(i));
  for (std::uint32_t i = 0; i < 3000; ++i) colliding.push_back(collidingName(i));
  const std::vector<Case> cases = {{"quick hash", runHashKey(), plain, false},
                                   {"SipHash after collisions", HashKey{12345, 0}, colliding, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t half = c.names.size() / 2;
    NameIds ids(c.key);
    for (std::size_t i = 0; i < half; ++i) ids.intern(c.names[i]);
    ASSERT_EQ(ids.usesSipHash(), c.sip);

    ids.releaseLookup();
    EXPECT_EQ(ids.size(), half);
    EXPECT_EQ(ids.name(7), c.names[7]);
    for (std::uint32_t i = 0; i < half; ++i) ASSERT_EQ(ids.find(c.names[i]), i);
    EXPECT_EQ(ids.find(c.names[half]), NameIds::kNone);

    ids.releaseLookup();
    for (std::uint32_t i = 0; i < c.names.size(); ++i) ASSERT_EQ(ids.intern(c.names[i]), i);

    ids.releaseLookup();
    std::vector<std::string_view> views(c.names.begin(), c.names.end());
    views.push_back("new");
    std::vector<std::uint32_t> got(views.size());
    ids.internAll(views, got.data());
    for (std::uint32_t i = 0; i < views.size(); ++i) ASSERT_EQ(got[i], i);
    EXPECT_EQ(ids.usesSipHash(), c.sip);
  }
  NameIds empty;
  empty.releaseLookup();
  EXPECT_EQ(empty.find("a"), NameIds::kNone);
  EXPECT_EQ(empty.intern("a"), 0u);
}

// Room made at once for many names keeps every number: made before any
// name, among names already held (each placed again), smaller than what is
// held (nothing to do), after the slots were released, and before names that
// make the table change to SipHash. The slots then hold that many names
// without growing.
TEST(NameIds, RoomMadeAtOnceKeepsNumbers) {
  struct Case {
    const char* what;
    HashKey key;
    std::vector<std::string> names;
    std::size_t reserveAfter;  // names interned before the room is made
    std::size_t room;
    bool release;
  };
  std::vector<std::string> plain, colliding;
  for (std::uint32_t i = 0; i < 6000; ++i) plain.push_back("n" + std::to_string(i % 4000 * 7 % 4000));
  for (std::uint32_t i = 0; i < 3000; ++i) colliding.push_back(collidingName(i));
  const std::vector<Case> cases = {{"before any name", runHashKey(), plain, 0, 5000, false},
                                   {"among names held", runHashKey(), plain, 1500, 5000, false},
                                   {"smaller than held", runHashKey(), plain, 3000, 100, false},
                                   {"after the slots were released", runHashKey(), plain, 2000, 5000, true},
                                   {"before colliding names", HashKey{12345, 0}, colliding, 10, 4000, false}};
  for (const Case& c : cases) {
    NameIds plainTable(c.key), reserved(c.key);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      if (i == c.reserveAfter) {
        if (c.release) reserved.releaseLookup();
        reserved.reserve(c.room);
        EXPECT_GE(reserved.room(), std::max(c.room, reserved.size())) << c.what;
      }
      ASSERT_EQ(reserved.intern(c.names[i]), plainTable.intern(c.names[i])) << c.what << ", name " << i;
    }
    EXPECT_EQ(reserved.usesSipHash(), plainTable.usesSipHash()) << c.what;
    for (std::uint32_t id = 0; id < plainTable.size(); ++id) {
      ASSERT_EQ(reserved.find(plainTable.name(id)), id) << c.what;
    }
    EXPECT_EQ(reserved.find("n"), NameIds::kNone) << c.what;
  }
}

TEST(KeyedHash, DependsOnTheKeyAndOnEveryByte) {
  const HashKey a{1, 2}, b{1, 3};
  for (auto hash : {quickHash, sipHash13}) {
    EXPECT_NE(hash("Bob", a), hash("Bob", b));
    const std::string base(40, 'q');
    for (std::size_t i = 0; i < base.size(); ++i) {
      std::string changed = base;
      changed[i] = 'r';
      EXPECT_NE(hash(base, a), hash(changed, a)) << "byte " << i;
      EXPECT_NE(hash(base.substr(0, i), a), hash(base.substr(0, i + 1), a)) << "length " << i;
    }
  }
}

}  // namespace
}  // namespace korvex
