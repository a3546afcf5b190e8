// The writers of the side files buffer their bytes and write them in large
// parts that end at boundaries of the file, keeping the rest for later: every
// byte must still land at its place, whatever offset a writer's part begins
// at and however long its lines are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/temp_dir.h"
#include "io/private_file.h"
#include "io/text_file.h"
#include "loading/kept_text.h"
#include "loading/side_output.h"

namespace korvex {
namespace {

using test_util::readBytes;
using test_util::TempDir;

struct Case {
  const char* name;
  std::uint64_t offset;  // where the writer's part begins
  std::vector<std::size_t> lengths;  // of the lines, CR LF not counted
};

std::vector<std::size_t> repeated(std::size_t count, std::size_t length) {
  return std::vector<std::size_t>(count, length);
}

std::vector<std::size_t> withOneLong(std::size_t longLength) {
  std::vector<std::size_t> lengths = repeated(3000, 61);
  lengths[1700] = longLength;
  return lengths;
}

std::vector<Case> cases() {
  return {
      {"short lines from the start", 0, repeated(40000, 37)},
      {"short lines from an odd offset", 1, repeated(40000, 37)},
      {"short lines from just before a boundary", 65535, repeated(40000, 53)},
      {"short lines from just after a boundary", 65536 + 17, repeated(40000, 29)},
      {"lines near the buffer's size", 12345, repeated(9, 200000)},
      {"one line of a megabyte among short ones", 70001, withOneLong(1 << 20)},
      {"no lines", 999, {}},
  };
}

// Line i: its bytes differ from those of its neighbours, so a misplaced
// part shows.
std::string line(std::size_t i, std::size_t length) {
  std::string text(length, ' ');
  for (std::size_t j = 0; j < length; ++j) text[j] = static_cast<char>('a' + (i * 7 + j) % 26);
  return text;
}

std::string expectedBytes(const Case& c) {
  std::string bytes(c.offset, 'p');
  for (std::size_t i = 0; i < c.lengths.size(); ++i) bytes += line(i, c.lengths[i]) + "\r\n";
  return bytes;
}

// A file in dir holding `offset` bytes that the writer must leave alone.
PrivateFile fileWithPrefix(const TempDir& dir, std::uint64_t offset) {
  PrivateFile file(dir.path());
  EXPECT_TRUE(file.isOpen());
  EXPECT_FALSE(writeAt(file.fd(), 0, std::string(offset, 'p')));
  return file;
}

// Where two texts first differ (a length that differs counts), or npos:
// what a failure prints instead of megabytes of bytes.
std::size_t firstDifference(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return i;
  }
  return a.size() == b.size() ? std::string_view::npos : common;
}

std::string contentOf(PrivateFile& file, const TempDir& dir) {
  const auto target = dir / "out.txt";
  EXPECT_FALSE(file.publish(target));
  return readBytes(target);
}

TEST(BufferedWriters, KeptTextLandsAtItsPlace) {
  for (const Case& c : cases()) {
    TempDir dir("kept");
    PrivateFile file = fileWithPrefix(dir, c.offset);
    KeptText kept(1 << 16);
    kept.writeTo(file.fd(), c.offset);
    for (std::size_t i = 0; i < c.lengths.size(); ++i) {
      const std::string text = line(i, c.lengths[i]);
      char* to = kept.room(text.size() + 2);
      std::memcpy(to, text.data(), text.size());
      to[text.size()] = '\r';
      to[text.size() + 1] = '\n';
      kept.commit(to + text.size() + 2);
    }
    EXPECT_FALSE(kept.finish(file.fd(), c.offset)) << c.name;
    EXPECT_EQ(firstDifference(contentOf(file, dir), expectedBytes(c)), std::string_view::npos) << c.name;
  }
}

// A side file's part is written as it grows when its place is known from the
// start, and else held until it is known (half the lines, here).
TEST(BufferedWriters, SideOutputLandsAtItsPlace) {
  for (const bool placeKnownFirst : {true, false}) {
    for (const Case& c : cases()) {
      TempDir dir("side");
      PrivateFile file = fileWithPrefix(dir, c.offset);
      SideOutput output;
      const std::size_t heldLines = placeKnownFirst ? 0 : c.lengths.size() / 2;
      if (placeKnownFirst) output.writeTo(file.fd(), c.offset);
      for (std::size_t i = 0; i < c.lengths.size(); ++i) {
        if (!placeKnownFirst && i == heldLines) output.writeTo(file.fd(), c.offset);
        const std::string text = line(i, c.lengths[i]);
        output.appendLine(text.data(), text.size());
      }
      if (!placeKnownFirst && heldLines == c.lengths.size()) output.writeTo(file.fd(), c.offset);
      EXPECT_FALSE(output.finish()) << c.name;
      EXPECT_EQ(firstDifference(contentOf(file, dir), expectedBytes(c)), std::string_view::npos)
          << c.name << (placeKnownFirst ? "" : ", held first");
    }
  }
}

TEST(BufferedWriters, LineFileLandsAtItsPlace) {
  for (const Case& c : cases()) {
    TempDir dir("lines");
    PrivateFile file = fileWithPrefix(dir, c.offset);
    const std::string expected = expectedBytes(c);
    LineFile lines(file, c.offset, expected.size() - c.offset);
    for (std::size_t i = 0; i < c.lengths.size(); ++i) lines.writeLine(line(i, c.lengths[i]));
    EXPECT_FALSE(lines.close()) << c.name;
    EXPECT_EQ(firstDifference(contentOf(file, dir), expected), std::string_view::npos) << c.name;
  }
}

}  // namespace
}  // namespace korvex
