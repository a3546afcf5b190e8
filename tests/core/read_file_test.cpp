#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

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
  // Random bytes make a piece put in the wrong place show, which equal bytes would hide.
  for (char& c : bytes) c = static_cast<char>(random());
  writeBytes(dir / "big.log", bytes);
  const ReadResult read = readWholeFile(dir / "big.log");
  ASSERT_EQ(read.status, ReadResult::Status::Ok);
  EXPECT_TRUE(read.bytes.view() == bytes);
}

TEST(ReadWholeFile, ReadsFilesWhoseSizeIsNotKnownBeforehand) {
  // Files under /proc report a size of 0 although they have content, so the reader cannot go by
  // the size.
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

// A log the game keeps writing to is read as it stood when it was opened,
// not until the writer stops.
TEST(ReadWholeFile, ReadsAGrowingFileUpToTheSizeItHadWhenOpened) {
  TempDir dir;
  const std::string start(1 << 20, 'a');
  writeBytes(dir / "live.log", start);
  std::atomic<bool> reading{true};
  std::atomic<bool> stopped{false};
  std::thread writer([&] {
    std::ofstream out(dir / "live.log", std::ios::binary | std::ios::app);
    // Faster than a reader can follow, up to a bound of disk space and time.
    const std::string more(1 << 16, 'b');
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (std::size_t written = 0; reading && written < (std::size_t{1} << 30) &&
                                  std::chrono::steady_clock::now() < until;
         written += more.size()) {
      out.write(more.data(), static_cast<std::streamsize>(more.size())).flush();
    }
    stopped = true;
  });
  while (std::filesystem::file_size(dir / "live.log") < start.size() + (1 << 20)) std::this_thread::yield();
  const ReadResult read = readWholeFile(dir / "live.log");
  // Looked at before reading is cleared; afterwards the writer stops in any case.
  const bool writerStillRan = !stopped;
  reading = false;
  writer.join();
  ASSERT_EQ(read.status, ReadResult::Status::Ok);
  EXPECT_TRUE(writerStillRan) << "the read waited for the writer to stop";
  EXPECT_EQ(read.bytes.view().substr(0, start.size()), start);
  // The file had grown to at least 2 MiB before the read began, so at least those bytes belong to
  // it.
  EXPECT_GE(read.bytes.size, start.size() + (1 << 20));
}

TEST(ReadWholeFile, ReadsAPipeToItsEnd) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>('a' + i % 26);
  // 300,000 bytes are more than a pipe holds by default, so writing and reading must run side by
  // side.
  std::thread writer([&] {
    for (std::size_t at = 0; at < bytes.size(); at += 1000) {
      if (write(ends[1], bytes.data() + at, std::min<std::size_t>(1000, bytes.size() - at)) < 0) break;
    }
    // The reader sees the end of the pipe only once this end is closed.
    close(ends[1]);
  });
  const ReadResult read = readOpenFile(ends[0]);
  writer.join();
  close(ends[0]);
  ASSERT_EQ(read.status, ReadResult::Status::Ok);
  EXPECT_TRUE(read.bytes.view() == bytes);
}

// A stream of unknown length grows its buffer as it comes: every byte
// arrives, at the ends of the buffer's steps (64 KiB, doubling) and past
// the sizes where its block grows by huge pages.
TEST(ReadWholeFile, ReadsPipesOfEverySizeToTheirEnd) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{65537},
                                 std::size_t{3'000'001}, std::size_t{9} << 20}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string bytes(size, '\0');
    std::mt19937 random(static_cast<unsigned>(size));
    for (char& c : bytes) c = static_cast<char>(random());
    std::thread writer([&] {
      for (std::size_t at = 0; at < bytes.size(); at += 65536) {
        if (write(ends[1], bytes.data() + at, std::min<std::size_t>(65536, bytes.size() - at)) < 0) break;
      }
      close(ends[1]);
    });
    const ReadResult read = readOpenFile(ends[0]);
    writer.join();
    close(ends[0]);
    ASSERT_EQ(read.status, ReadResult::Status::Ok) << size;
    EXPECT_EQ(read.bytes.size, size);
    EXPECT_TRUE(read.bytes.view() == bytes) << size;
  }
}

}  // namespace
}  // namespace korvex
