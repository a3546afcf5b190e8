/*
 * Checks which names fit the packed form and that names too long for it act like the others in a
 * table. The first test packs views at the limits of length and address and reads them back. The
 * second splits 3000 names between two tables, joins one into the other and looks all of them up
 * after the slots are released. Both compare data pointers, so the source texts must stay in place
 * throughout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/name_ids.h"
#include "data/name_join.h"
#include "data/name_list.h"

namespace korvex {
namespace {

// A name is kept in 8 bytes unless it is 65535 bytes long or longer, or
// begins beyond 48 bits of address: those are kept among the odd names.
TEST(PackedName, KeepsWhatFitsAndRefusesTheRest) {
  const std::string text(70000, 'q');
  struct Case {
    std::string_view name;
    bool packs;
  };
  // Never dereferenced: only the pointer value matters, so a failure prints the size, not the
  // name.
  const auto* far = reinterpret_cast<const char*>(std::uintptr_t{1} << 50);
  const Case cases[] = {{std::string_view(), true},
                        {std::string_view(text).substr(0, 1), true},
                        {std::string_view(text).substr(5, 65534), true},
                        {std::string_view(text).substr(0, 65535), false},
                        {std::string_view(text), false},
                        {std::string_view(far, 3), false}};
  for (const Case& c : cases) {
    PackedName packed;
    ASSERT_EQ(PackedName::pack(c.name, packed), c.packs) << c.name.size();
    if (!c.packs) continue;
    EXPECT_FALSE(packed.isOdd());
    EXPECT_EQ(packed.view(nullptr).data(), c.name.data());
    EXPECT_EQ(packed.view(nullptr).size(), c.name.size());
  }
  const std::string_view odd[] = {"a", std::string_view(text)};
  EXPECT_TRUE(PackedName::odd(1).isOdd());
  EXPECT_EQ(PackedName::odd(1).view(odd).data(), text.data());
}

// Names too long to pack are numbered, found, read back and joined into
// other tables like the others, among short ones and one after another.
TEST(NameIds, NumbersNamesTooLongToPack) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 3000; ++i) {
    // The long names fall at 7, 507, 1007 and so on, all odd, so they start in the second table
    // and reach the first through the join. The number appended keeps every name distinct.
    const std::size_t length = i % 500 == 7 ? 65535 + i % 3 : i % 40;
    texts.push_back(std::string(length, 'a') + std::to_string(i));
  }
  // Views are taken only once texts is complete, since growth would move the strings.
  std::vector<std::string_view> names(texts.begin(), texts.end());
  for (const std::size_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    NameIds held, from;
    for (std::size_t i = 0; i < names.size(); ++i) {
      (i % 2 == 0 ? held : from).intern(names[i]);
    }
    for (std::uint32_t id = 0; id < held.size(); ++id) {
      EXPECT_EQ(held.name(id).data(), names[2 * id].data());
      EXPECT_EQ(held.find(names[2 * id]), id);
    }
    const NameList list = held.names();
    ASSERT_EQ(list.size(), held.size());
    std::vector<std::string_view> read(list.begin(), list.end());
    for (std::size_t id = 0; id < read.size(); ++id) EXPECT_EQ(read[id], names[2 * id]);

    std::vector<std::uint32_t> ids(from.size());
    // Even with 4 threads asked for, the pieces run here in order on one thread; finish() follows
    // the last.
    NameJoin join(held, from, ids.data(), NameJoin::Threads{threads});
    for (std::size_t p = 0; p < join.pieces(); ++p) join.piece(p);
    join.finish();
    ASSERT_EQ(held.size(), names.size());
    for (std::uint32_t i = 0; i < from.size(); ++i) {
      EXPECT_EQ(ids[i], names.size() / 2 + i);
      EXPECT_EQ(held.name(ids[i]).data(), names[2 * i + 1].data());
      EXPECT_EQ(held.find(names[2 * i + 1]), ids[i]);
    }
    held.releaseLookup();
    for (std::uint32_t i = 0; i < names.size(); ++i) {
      // Name 7 was number 3 in the joined table, so it becomes 1500 + 3 = 1503; name 8 keeps 4.
      const std::uint32_t id = i % 2 == 0 ? i / 2 : static_cast<std::uint32_t>(names.size() / 2 + i / 2);
      ASSERT_EQ(held.find(names[i]), id) << i;
    }
  }
}

}  // namespace
}  // namespace korvex
