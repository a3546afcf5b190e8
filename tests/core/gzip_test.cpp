// Compressed logs: decompressed whole, member after member, and refused
// with a reason when damaged or cut short.
#include <gtest/gtest.h>

#include <random>

#include "core/gzip_support.h"
#include "core/temp_dir.h"
#include "io/gzip.h"
#include "io/log_source.h"

namespace korvex {
namespace {

using test_util::gzipMember;

// The same seed gives the same text on each run, because the sequence of mt19937 is fixed by the
// C++ standard. The remainder by 97 keeps player numbers in 0 to 96, so lines repeat enough to
// compress well.
std::string randomLog(std::size_t lines, unsigned seed) {
  std::mt19937 random(seed);
  std::string log;
  for (std::size_t i = 0; i < lines; ++i) {
    log += "Player" + std::to_string(random() % 97) + "^7 was railed by Player" +
           std::to_string(random() % 97) + "^7\r\n";
  }
  return log;
}

TEST(Gunzip, OneMemberAndSeveralGiveTheirBytesInOrder) {
  const std::string a = randomLog(2000, 1), b = randomLog(3000, 2), c = "tail without break";
  const struct {
    const char* what;
    std::string compressed;
    std::string plain;
  } cases[] = {
      {"one member", gzipMember(a), a},
      {"three members, as cat a.gz b.gz c.gz", gzipMember(a) + gzipMember(b) + gzipMember(c),
       a + b + c},
      {"an empty member among others", gzipMember(a) + gzipMember("") + gzipMember(b), a + b},
      {"only an empty member", gzipMember(""), ""},
      {"stored, not compressed", gzipMember(b, 0), b},
      {"zero bytes of padding after the end", gzipMember(a) + std::string(512, '\0'), a},
  };
  for (const auto& c0 : cases) {
    const GunzipResult result = gunzip(c0.compressed);
    EXPECT_EQ(result.error, "") << c0.what;
    // Comparing inside EXPECT_TRUE keeps a failure from printing both whole texts.
    EXPECT_TRUE(result.bytes.view() == c0.plain) << c0.what;
  }
}

TEST(Gunzip, GrowsPastEveryGuessOfTheSize) {
  // Highly compressible, and the trailer states only the last member's size.
  const std::string big(24 << 20, 'x');
  // The last trailer says 1 byte while the whole is 25,165,825, so a buffer sized from it has to
  // grow many times over.
  const std::string compressed = gzipMember(big) + gzipMember("y");
  const GunzipResult result = gunzip(compressed);
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.bytes.size, big.size() + 1);
  EXPECT_TRUE(result.bytes.view() == big + "y");
}

TEST(Gunzip, DamagedOrTruncatedDataIsRefusedWithAReason) {
  const std::string log = randomLog(5000, 3);
  const std::string whole = gzipMember(log);
  std::string flipped = whole;
  flipped[whole.size() / 2] = static_cast<char>(flipped[whole.size() / 2] ^ 0x5a);
  std::string badCrc = whole;
  // A member ends in four check sum bytes and four size bytes, so the sixth byte from the end is
  // the third byte of the check sum. The compressed data itself stays intact.
  badCrc[whole.size() - 6] = static_cast<char>(badCrc[whole.size() - 6] ^ 1);
  std::string badMethod = whole;
  // The method byte follows the two signature bytes.
  badMethod[2] = 7;  // no such compression method
  const struct {
    const char* what;
    std::string compressed;
    const char* reason;
  } cases[] = {
      {"cut in the middle", whole.substr(0, whole.size() / 2), "the gzip data is truncated"},
      {"cut in the trailer", whole.substr(0, whole.size() - 3), "the gzip data is truncated"},
      {"only the signature", whole.substr(0, 2), "the gzip data is truncated"},
      {"second member cut short", whole + whole.substr(0, 40), "the gzip data is truncated"},
      {"a flipped byte", flipped, "the gzip data is damaged"},
      {"a wrong check sum", badCrc, "the gzip data is damaged (incorrect data check)"},
      {"an unknown method", badMethod, "the gzip data is damaged"},
      {"other bytes after the end", whole + "plain text",
       "the gzip data is followed by bytes that are not gzip data"},
  };
  for (const auto& c : cases) {
    const GunzipResult result = gunzip(c.compressed);
    // Only the start of the reason is compared, as the detail after it depends on where
    // decompression stumbles.
    EXPECT_TRUE(result.error.starts_with(c.reason)) << c.what << ": " << result.error;
    // Nothing is handed out on an error, not even the first member where that one was whole.
    EXPECT_EQ(result.bytes.size, 0u) << c.what;
  }
}

TEST(ReadLogSource, DecompressesByContentNotByName) {
  test_util::TempDir dir;
  const std::string log = randomLog(100, 4);
  test_util::writeBytes(dir / "rotated.1", gzipMember(log));
  // The two files have names and contents crossed, so a reader going by the extension would get
  // both wrong.
  test_util::writeBytes(dir / "plain.log.gz", log);  // named so, but plain text
  for (const char* name : {"rotated.1", "plain.log.gz"}) {
    const ReadResult read = readLogSource(dir / name);
    ASSERT_EQ(read.status, ReadResult::Status::Ok) << name;
    EXPECT_TRUE(read.bytes.view() == log) << name;
  }
  // Thirty bytes keep the signature, so the file is still taken for gzip, but stop long before the
  // trailer.
  test_util::writeBytes(dir / "cut.log.gz", gzipMember(log).substr(0, 30));
  const ReadResult cut = readLogSource(dir / "cut.log.gz");
  EXPECT_EQ(cut.status, ReadResult::Status::Unreadable);
  EXPECT_EQ(cut.reason, "the gzip data is truncated");
}

}  // namespace
}  // namespace korvex
