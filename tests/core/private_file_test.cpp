// Private files: written where no one sees them, put into place in one step,
// never through a link, never onto a file of someone else's.
#include "io/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/temp_dir.h"
#include "io/input_files.h"
#include "io/internal_error.h"
#include "io/temp_files.h"
#include "io/text_file.h"

namespace korvex {
namespace {

using test_util::readBytes;
using test_util::TempDir;
using test_util::writeBytes;

// Names in dir, the dot files (the private ones) included.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator gives names in no fixed order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives the writer a part of exactly one line: the two extra bytes are the \r\n, so "new" fills 5
// bytes. A close that returns an error fails the test.
void writeWhole(const PrivateFile& file, std::string_view line) {
  LineFile lines(file, 0, line.size() + 2);
  lines.writeLine(line);
  ASSERT_FALSE(lines.close());
}

TEST(PrivateFile, IsNewAndHiddenUntilPublishedAndLeavesNothingWhenDiscarded) {
  TempDir dir;
  writeBytes(dir / "side.txt", "previous\r\n");
  {
    // The block ends without a publish, so the destructor must remove the private name.
    PrivateFile file(dir.path());
    ASSERT_TRUE(file.isOpen()) << file.error().reason;
    writeWhole(file, "new");
    EXPECT_EQ(readBytes(dir / "side.txt"), "previous\r\n");
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);  // side.txt and the private name
  }
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"side.txt"}));
  EXPECT_EQ(readBytes(dir / "side.txt"), "previous\r\n");

  PrivateFile file(dir.path());
  writeWhole(file, "new");
  // publish returns an error or nothing, so false means success here and in the tests below.
  ASSERT_FALSE(file.publish(dir / "side.txt"));
  EXPECT_EQ(readBytes(dir / "side.txt"), "new\r\n");
  // Publishing leaves the private name in place beside the new one; discard takes away that name
  // and must not touch side.txt.
  file.discard();
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"side.txt"}));
  EXPECT_EQ(readBytes(dir / "side.txt"), "new\r\n");
}

// Whatever stands at the name, a symlink or a hard link of another file, is
// replaced; the file it led to keeps its bytes.
TEST(PrivateFile, ReplacesLinksAndNeverWritesThroughThem) {
  TempDir dir;
  writeBytes(dir / "precious.txt", "precious\r\n");
  std::filesystem::create_symlink(dir / "precious.txt", dir / "symlinked.txt");
  std::filesystem::create_hard_link(dir / "precious.txt", dir / "hardlinked.txt");
  // The folder nowhere does not exist, so publishing through this link would fail, while replacing
  // the link itself works.
  std::filesystem::create_symlink(dir / "nowhere" / "dangling.txt", dir / "dangling.txt");
  for (const char* name : {"symlinked.txt", "hardlinked.txt", "dangling.txt"}) {
    PrivateFile file(dir.path());
    writeWhole(file, name);
    ASSERT_FALSE(file.publish(dir / name)) << name;
    EXPECT_FALSE(std::filesystem::is_symlink(dir / name)) << name;
    EXPECT_EQ(readBytes(dir / name), std::string(name) + "\r\n");
    EXPECT_EQ(std::filesystem::hard_link_count(dir / name), 2u) << "published and private name";
  }
  EXPECT_EQ(readBytes(dir / "precious.txt"), "precious\r\n");
  EXPECT_EQ(std::filesystem::hard_link_count(dir / "precious.txt"), 1u);
}

TEST(PrivateFile, CannotBeMadeInAFolderThatIsMissingOrAFile) {
  TempDir dir;
  writeBytes(dir / "file", "");
  for (const auto& folder : {dir / "missing", dir / "file"}) {
    PrivateFile file(folder);
    EXPECT_FALSE(file.isOpen());
    EXPECT_NE(file.error().reason.find("cannot create a file in the folder " + folder.string()),
              std::string::npos)
        << file.error().reason;
    // A file that was not made must refuse to publish with an error and create nothing at the
    // target.
    EXPECT_TRUE(file.publish(dir / "x"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

// A published file that a later publish replaced can be written on only while
// no one has given it a name of their own or changed it.
TEST(PrivateFile, TellsWhetherItIsUnchangedSinceItWasReplaced) {
  TempDir dir;
  PrivateFile first(dir.path());
  writeWhole(first, "one");
  ASSERT_FALSE(first.publish(dir / "out.txt"));
  EXPECT_FALSE(first.unchangedAt(5));  // still published
  PrivateFile second(dir.path());
  writeWhole(second, "two");
  ASSERT_FALSE(second.publish(dir / "out.txt"));
  // The second publish took out.txt away from the first file, which keeps its private name alone
  // and still has the 5 bytes of "one\r\n"; asking for 4 bytes shows that the length counts too.
  EXPECT_TRUE(first.unchangedAt(5));
  EXPECT_FALSE(first.unchangedAt(4));

  // Someone keeps the published file under a name of theirs: the replaced
  // one is no longer ours to write on.
  std::filesystem::create_hard_link(dir / "out.txt", dir / "kept.txt");
  PrivateFile third(dir.path());
  writeWhole(third, "three");
  ASSERT_FALSE(third.publish(dir / "out.txt"));
  // Its length is still 5, but kept.txt is a name beside the private one, and that alone makes the
  // answer false.
  EXPECT_FALSE(second.unchangedAt(5));
  EXPECT_EQ(readBytes(dir / "kept.txt"), "two\r\n");
}

TEST(PrivateFile, RemoveAllLeavesNoPrivateName) {
  TempDir dir;
  // In a child: removeAll keeps the registry locked for good.
  const pid_t pid = fork();
  if (pid == 0) {
    PrivateFile a(dir.path()), b(dir.path());
    writeBytes(dir / "published.txt", "");
    temp_files::removeAll();
    // _exit skips the destructors of a and b, so nothing but removeAll can have removed their
    // names, and it also keeps the child out of the test program's own exit work.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"published.txt"}));
}

// A measure and a write that disagree never overlap another writer's part.
TEST(LineFile, WritingPastItsPartOrShortOfItIsAnInternalError) {
  TempDir dir;
  PrivateFile file(dir.path());
#if defined(KORVEX_CHECKS)
  // A build with KORVEX_CHECKS ends the process on an internal error, so the same two cases run as
  // death tests there and as exceptions otherwise.
  EXPECT_DEATH(
      {
        LineFile lines(file, 0, 4);
        lines.writeLine("abc");
      },
      "internal error");
  EXPECT_DEATH(
      {
        LineFile lines(file, 0, 6);
        lines.writeLine("abc");
        lines.close();
      },
      "internal error");
#else
  // "abc" with its \r\n takes 5 bytes: a part of 4 is overrun by the write itself, a part of 6 is
  // left one byte short, which shows only at close.
  LineFile past(file, 0, 4);
  EXPECT_THROW(past.writeLine("abc"), InternalError);
  LineFile shortOf(file, 0, 6);
  shortOf.writeLine("abc");
  EXPECT_THROW(shortOf.close(), InternalError);
#endif
}

TEST(LineFile, WritersFillDisjointPartsOfOneFile) {
  TempDir dir;
  PrivateFile file(dir.path());
  // The 7 bytes from offset 5 take "two\r\n" and an empty line, 5 + 2, and the first 5 take
  // "one\r\n"; the later part is written first to show that the order does not matter.
  LineFile second(file, 5, 7);
  LineFile first(file, 0, 5);
  second.writeLine("two");
  second.writeLine("");
  first.writeLine("one");
  EXPECT_FALSE(second.close());
  EXPECT_FALSE(first.close());
  ASSERT_FALSE(file.publish(dir / "out.txt"));
  EXPECT_EQ(readBytes(dir / "out.txt"), "one\r\ntwo\r\n\r\n");
}

TEST(AtomicFile, ReplacesTheTargetOfASymlinkAndKeepsItsPermissionBits) {
  TempDir dir;
  std::filesystem::create_directories(dir / "www");
  writeBytes(dir / "www" / "report.html", "old");
  chmod((dir / "www" / "report.html").c_str(), 0640);
  std::filesystem::create_symlink("www/report.html", dir / "link.html");
  AtomicFile report(dir / "link.html");
  EXPECT_EQ(report.target(), dir / "www" / "report.html");
  report.write("new");
  ASSERT_FALSE(report.commit());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.html"));
  EXPECT_EQ(readBytes(dir / "www" / "report.html"), "new");
  struct stat status {};
  ASSERT_EQ(stat((dir / "www" / "report.html").c_str(), &status), 0);
  // The mask drops the file type bits from st_mode; 0640 must survive although the content is new.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(namesIn(dir / "www"), (std::vector<std::string>{"report.html"}));
}

// Parts kept in the buffer and parts long enough to go to the file as they
// are, in any order: the file holds their bytes in the order written.
TEST(AtomicFile, KeepsTheOrderOfShortAndLongParts) {
  TempDir dir;
  const std::vector<std::size_t> sizes = {1, 65535, 65536, 3, 1 << 20, (1 << 20) - 1, 200000, 0, 70000, 5,
                                          (1 << 20) + 1, 65537, 2};
  std::string expected;
  AtomicFile file(dir / "report.html");
  for (std::size_t p = 0; p < sizes.size(); ++p) {
    std::string part(sizes[p], '\0');
    for (std::size_t i = 0; i < part.size(); ++i) part[i] = static_cast<char>('a' + (p * 7 + i / 4096) % 26);
    file.write(part);
    expected += part;
  }
  ASSERT_FALSE(file.commit());
  EXPECT_TRUE(readBytes(dir / "report.html") == expected);
}

// Parts written together, among parts written one by one: more of them
// than one call takes, empty ones, long ones; the file holds every byte
// in the order handed over.
TEST(AtomicFile, WritesPartsTogetherInTheirOrder) {
  TempDir dir;
  std::vector<std::string> texts;
  for (std::size_t p = 0; p < 3000; ++p) {
    const std::size_t size = p % 500 == 7 ? 70000 : p % 7;
    texts.emplace_back(size, static_cast<char>('a' + p % 26));
  }
  const std::vector<std::string_view> parts(texts.begin(), texts.end());
  const std::vector<std::string_view> empty = {"", ""};
  std::string expected;
  AtomicFile file(dir / "report.html");
  file.write("head");
  expected += "head";
  file.writeParts(parts);
  for (const std::string& text : texts) expected += text;
  file.writeParts(empty);
  file.writeParts({});
  file.write("tail");
  expected += "tail";
  file.writeParts(std::span<const std::string_view>(parts).subspan(5, 40));
  for (std::size_t p = 5; p < 45; ++p) expected += texts[p];
  ASSERT_FALSE(file.commit());
  EXPECT_TRUE(readBytes(dir / "report.html") == expected);
}

TEST(AtomicFile, NeverReplacesADeviceOrAFolder) {
  TempDir dir;
  std::filesystem::create_symlink("/dev/null", dir / "null.html");
  std::filesystem::create_directory(dir / "folder.html");
  for (const char* name : {"null.html", "folder.html"}) {
    AtomicFile file(dir / name);
    file.write("x");
    // commit has to return an error: the link leads to a device, the other name is a folder, and
    // putting a regular file in their place would destroy them.
    EXPECT_TRUE(file.commit()) << name;
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(InputFiles, KnowAFileByIdentityWhateverItsName) {
  TempDir dir;
  writeBytes(dir / "game.log", "x");
  std::filesystem::create_symlink("game.log", dir / "game.html");
  std::filesystem::create_hard_link(dir / "game.log", dir / "copy.log");
  // The same content as game.log, but another file: content must not count.
  writeBytes(dir / "other.log", "x");
  InputFiles inputs;
  inputs.add(*identityOf(dir / "game.log"), "the log");
  for (const char* name : {"game.log", "game.html", "copy.log"}) {
    ASSERT_NE(inputs.find(dir / name), nullptr) << name;
    EXPECT_EQ(*inputs.find(dir / name), "the log");
  }
  EXPECT_EQ(inputs.find(dir / "other.log"), nullptr);
  EXPECT_EQ(inputs.find(dir / "missing.log"), nullptr);
  inputs.clear();
  EXPECT_EQ(inputs.find(dir / "game.log"), nullptr);
}

}  // namespace
}  // namespace korvex
