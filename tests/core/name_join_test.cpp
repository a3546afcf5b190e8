#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "data/name_ids.h"
#include "data/name_join.h"
#include "colliding_names.h"

namespace korvex {
namespace {

using test_names::collidingName;

enum class Order { Given, Shuffled, Threads };

// Runs the join's pieces one after another in order, in a shuffled order, or
// on threads of their own all at once.
void runJoin(NameJoin& join, Order order) {
  std::vector<std::size_t> pieces(join.pieces());
  for (std::size_t p = 0; p < pieces.size(); ++p) pieces[p] = p;
  if (order == Order::Threads) {
    std::vector<std::thread> threads;
    for (std::size_t p : pieces) threads.emplace_back([&join, p] { join.piece(p); });
    for (std::thread& thread : threads) thread.join();
  } else {
    if (order == Order::Shuffled) std::shuffle(pieces.begin(), pieces.end(), std::mt19937(7));
    for (std::size_t p : pieces) join.piece(p);
  }
  join.finish();
}

// Joining a table's names into another numbers them as internAll does, and
// leaves the table as internAll would (its names, its numbers, whether it
// left the quick hash): names all new, all known, known ones among new ones
// (the new ones' numbers close up behind them), into an empty table, a
// table whose slots were released, one already on SipHash, names that
// collide (a piece probes too long and the join falls back), room made for
// later joins too, with one thread and with many, pieces in any order or at
// once.
TEST(NameJoin, NumbersAsInternAll) {
  struct Case {
    const char* what;
    HashKey key;
    std::vector<std::string> held, joined;
    bool release = false;
    std::size_t laterNames = 0;
  };
  std::vector<std::string> held, fresh, mixed, colliding, heldColliding;
  for (std::uint32_t i = 0; i < 3000; ++i) held.push_back("h" + std::to_string(i));
  for (std::uint32_t i = 0; i < 5000; ++i) fresh.push_back("n" + std::to_string(i));
  for (std::uint32_t i = 0; i < 5000; ++i) {
    mixed.push_back(i % 3 == 1 ? "h" + std::to_string(i * 7 % 3000) : "m" + std::to_string(i));
  }
  for (std::uint32_t i = 0; i < 100; ++i) heldColliding.push_back(collidingName(i));
  for (std::uint32_t i = 50; i < 3000; ++i) colliding.push_back(collidingName(i));
  std::vector<std::string> someKnown = held;
  std::reverse(someKnown.begin(), someKnown.end());
  someKnown.resize(1000);
  const std::vector<Case> cases = {
      {"all new", runHashKey(), held, fresh},
      {"known names among new ones", runHashKey(), held, mixed},
      {"all known", runHashKey(), held, someKnown},
      {"into an empty table", runHashKey(), {}, mixed},
      {"nothing to join", runHashKey(), held, {}},
      {"released slots", runHashKey(), held, mixed, true},
      {"room made for later joins", runHashKey(), held, mixed, false, 100000},
      {"names that collide in the quick hash", HashKey{12345, 0}, heldColliding, colliding},
      {"a table already on SipHash", HashKey{12345, 0}, colliding, mixed},
  };
  for (const Case& c : cases) {
    for (const std::size_t threads : {1, 3, 16}) {
      for (const Order order : {Order::Given, Order::Shuffled, Order::Threads}) {
        SCOPED_TRACE(testing::Message() << c.what << ", " << threads << " threads, order "
                                        << static_cast<int>(order));
        NameIds expected(c.key), into(c.key), from(c.key);
        for (const std::string& name : c.held) {
          expected.intern(name);
          into.intern(name);
        }
        if (c.release) into.releaseLookup();
        for (const std::string& name : c.joined) from.intern(name);
        std::vector<std::uint32_t> want(from.size()), got(from.size(), 7);
        expected.internAll(from.names(), want.data());

        NameJoin join(into, from, got.data(), NameJoin::Threads{threads}, c.laterNames);
        runJoin(join, order);

        EXPECT_EQ(got, want);
        ASSERT_EQ(into.size(), expected.size());
        for (std::uint32_t id = 0; id < into.size(); ++id) {
          ASSERT_EQ(into.name(id), expected.name(id)) << id;
          ASSERT_EQ(into.find(expected.name(id)), id) << id;
        }
        EXPECT_EQ(into.find("absent"), NameIds::kNone);
        EXPECT_EQ(into.usesSipHash(), expected.usesSipHash());
        // The table goes on numbering as before.
        EXPECT_EQ(into.intern("later"), expected.intern("later"));
        EXPECT_EQ(into.intern(c.joined.empty() ? "later" : c.joined.back()),
                  expected.intern(c.joined.empty() ? "later" : c.joined.back()));
      }
    }
  }
}

}  // namespace
}  // namespace korvex
