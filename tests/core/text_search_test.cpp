#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "recognition/text_search.h"

namespace korvex {
namespace {

// One readable page between two that fault when read: a text copied to the
// start or the end of the page shows any read outside it.
class GuardedPage {
 public:
  GuardedPage() : page_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
    void* space = ::mmap(nullptr, 3 * page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (space == MAP_FAILED) return;
    base_ = static_cast<char*>(space);
    if (::mprotect(base_ + page_, page_, PROT_READ | PROT_WRITE) != 0) {
      ::munmap(base_, 3 * page_);
      base_ = nullptr;
    }
  }
  ~GuardedPage() {
    if (base_ != nullptr) ::munmap(base_, 3 * page_);
  }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;

  bool usable() const { return base_ != nullptr; }
  std::string_view atEnd(std::string_view text) {
    char* at = base_ + 2 * page_ - text.size();
    std::memcpy(at, text.data(), text.size());
    return {at, text.size()};
  }
  std::string_view atStart(std::string_view text) {
    std::memcpy(base_ + page_, text.data(), text.size());
    return {base_ + page_, text.size()};
  }

 private:
  std::size_t page_;
  char* base_ = nullptr;
};

struct SearchCase {
  const char* text;
  const char* needle;
  std::size_t from;
};

// The ends of the 16-byte blocks and of the text, the first place allowed,
// needles of every length the comparison treats apart, and near misses.
const SearchCase kCases[] = {
    {"Anna ate Bert's Rocket", " Rocket", 11},
    {"Anna ate Bert's Napalm Rocket", " Napalm Rocket", 11},
    {"Anna ate Bert's Napalm Rocke", " Napalm Rocket", 11},
    {"Anna ate Bert's Rocket", " Rocket", 15},
    {"Anna ate Bert's Rocket", " Rocket", 16},
    {"Anna ate Bert's Rocket", " Rocket", 22},
    {"Anna ate Bert's Rocket", " Rocket", 23},
    {"Anna ate Bert's Rocket", " Rocket", 400},
    {"Anna ate Bert's Rocket", "", 22},
    {"Anna ate Bert's Rocket", "", 23},
    {"Anna ate Mr Rocket's Rocket", " Rocket", 11},
    {"0123456789abcdef R", " R", 0},
    {"0123456789abcdef R", " R", 16},
    {"0123456789abcde R", " R", 0},
    {"0123456789abcdefR ", " R", 0},
    {"0123456789abcdef ", " ", 3},
    {"0123456789abcdef ", "f ", 15},
    {"0123456789abcdef ", "f ", 16},
    {"0123456789abcdef0123456789abcdef Uzi", " Uzi", 2},
    {"0123456789abcdef0123456789abcdef Uz", " Uzi", 2},
    {"0123456789abcdef0123456789abcde Uzi!", " Uzi", 31},
    {"x's Sentry Gun Rocket and x's Sentry Gun Rocket", " Sentry Gun Rocket", 4},
    {"x's Sentry Gun Rocket and x's Sentry Gun Rocket", " Sentry Gun Rocket", 5},
    {"x's Sentry Gun Rockex and x's Sentry Gun Rocket", " Sentry Gun Rocket", 0},
    {"x's Sentry Gun Rockey", " Sentry Gun Rocket", 0},
    {"x's Sentry Gxn Rocket", " Sentry Gun Rocket", 0},
    {"                                 ", "  x", 0},
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "aaaaaaab", 1},
    {"short ab", "ab", 0},
    {"short", "rt", 5},
};

TEST(FindFrom, AgreesWithFindOnTheEdgesOfBlocksAndText) {
  GuardedPage page;
  ASSERT_TRUE(page.usable());
  for (const SearchCase& c : kCases) {
    const std::string_view want(c.text);
    for (std::string_view text : {page.atEnd(c.text), page.atStart(c.text)}) {
      EXPECT_EQ(findFrom(text, c.needle, c.from), want.find(c.needle, c.from))
          << "'" << c.needle << "' in '" << c.text << "' from " << c.from;
    }
  }
}

// Texts of few letters, so that the needle's first bytes, and parts of it,
// stand in many places; every place to search from.
TEST(FindFrom, AgreesWithFindOnRandomTexts) {
  GuardedPage page;
  ASSERT_TRUE(page.usable());
  std::mt19937 random(2027);
  const std::string alphabet = " Rok'ts";
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> textLength(0, 90);
  std::uniform_int_distribution<std::size_t> needleLength(1, 26);
  for (int round = 0; round < 4000; ++round) {
    std::string text(textLength(random), ' ');
    for (char& c : text) c = alphabet[letter(random)];
    std::string needle(needleLength(random), ' ');
    for (char& c : needle) c = alphabet[letter(random)];
    // Often a piece of the text itself, so that it is found, or the piece
    // with one byte changed, so that it is nearly found.
    if (round % 2 == 0 && !text.empty()) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
      needle = text.substr(at, needle.size());
      if (round % 4 == 0) {
        needle[std::uniform_int_distribution<std::size_t>(0, needle.size() - 1)(random)] = 'X';
      }
    }
    const std::string_view guarded = round % 3 == 0 ? page.atStart(text) : page.atEnd(text);
    for (std::size_t from = 0; from <= text.size() + 1; ++from) {
      ASSERT_EQ(findFrom(guarded, needle, from), std::string_view(text).find(needle, from))
          << "'" << needle << "' in '" << text << "' from " << from;
    }
  }
}

}  // namespace
}  // namespace korvex
