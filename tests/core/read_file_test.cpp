#include <gtest/gtest.h>

#include <random>

#include "core/temp_dir.h"
#include "io/read_file.h"

namespace korvex {
namespace {

using test_util::TempDir;
using test_util::writeBytes;

TEST(ReadWholeFile, ReadsEveryByteOfALargeFile) {
  // Large enough to be read in pieces side by side.
  TempDir dir;
  std::string bytes(20 << 20, '\0');
  std::mt19937 random(3);
  for (char& c : bytes) c = static_cast<char>(random());
  writeBytes(dir / "big.log", bytes);
  const ReadResult read = readWholeFile(dir / "big.log");
  ASSERT_EQ(read.status, ReadResult::Status::Ok);
  EXPECT_TRUE(read.bytes.view() == bytes);
}

TEST(ReadWholeFile, ReadsFilesWhoseSizeIsNotKnownBeforehand) {
  const ReadResult read = readWholeFile("/proc/self/status");
  ASSERT_EQ(read.status, ReadResult::Status::Ok);
  EXPECT_NE(read.bytes.view().find("Name:"), std::string_view::npos);
}

TEST(ReadWholeFile, TellsMissingFromUnreadable) {
  TempDir dir;
  EXPECT_EQ(readWholeFile(dir / "none.log").status, ReadResult::Status::Missing);
  const ReadResult folder = readWholeFile(dir.path());
  EXPECT_EQ(folder.status, ReadResult::Status::Unreadable);
  EXPECT_EQ(folder.reason, "Is a directory");
  writeBytes(dir / "empty.log", "");
  const ReadResult empty = readWholeFile(dir / "empty.log");
  EXPECT_EQ(empty.status, ReadResult::Status::Ok);
  EXPECT_EQ(empty.bytes.size, 0u);
}

}  // namespace
}  // namespace korvex
