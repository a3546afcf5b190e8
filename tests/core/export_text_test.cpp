// How names and paths become text in the exports: UTF-8 kept, anything else
// read as Windows-1252; CSV fields quoted where RFC 4180 needs it.
#include <gtest/gtest.h>

#include "report/csv_export.h"
#include "report/utf8_text.h"

namespace korvex {
namespace {

// The byte fields are std::string so that a case can hold a zero byte; such a case passes its
// length too, because a bare literal would end at the first zero.
struct TextCase {
  const char* what;
  std::string bytes;
  std::string text;  // UTF-8
};

// Takes ints so that values above 0x7F can be listed without a narrowing error; the cast gives
// 0x81 the same bit pattern whether char is signed or not.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

TEST(ExportText, ValidUtf8StaysAndAnythingElseIsReadAsWindows1252) {
  const TextCase cases[] = {
      {"ASCII", "Nova", "Nova"},
      {"empty", "", ""},
      {"control characters are text too", std::string("a\0b\x01\x1f\x7f", 6),
       std::string("a\0b\x01\x1f\x7f", 6)},
      {"two-byte UTF-8", "Zo\xc3\xab", "Zo\xc3\xab"},
      {"three-byte UTF-8", "\xe2\x82\xac" "uro", "\xe2\x82\xac" "uro"},
      {"four-byte UTF-8", "\xf0\x9f\x8e\xae", "\xf0\x9f\x8e\xae"},
      {"highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"Windows-1252 euro sign", "Z\x80ro", "Z\xe2\x82\xacro"},
      {"Latin-1 range", "\xff\xfe\xfd", "\xc3\xbf\xc3\xbe\xc3\xbd"},
      {"the five undefined bytes keep their values",
       bytes({0x81, 0x8d, 0x8f, 0x90, 0x9d}),
       "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"},
      {"every other byte of 0x80-0x9F", bytes({0x82, 0x8a, 0x91, 0x99, 0x9f}),
       "\xe2\x80\x9a\xc5\xa0\xe2\x80\x98\xe2\x84\xa2\xc5\xb8"},
      {"one bad byte: the whole name is read as Windows-1252", "Zo\xc3\xab\x80",
       "Zo\xc3\x83\xc2\xab\xe2\x82\xac"},
      {"overlong form", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
      {"overlong three bytes", "\xe0\x80\xaf", "\xc3\xa0\xe2\x82\xac\xc2\xaf"},
      {"surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac"},
      {"cut short", "ab\xe2\x82", "ab\xc3\xa2\xe2\x80\x9a"},
      {"lone continuation byte", "a\xbf", "a\xc2\xbf"},
  };
  for (const TextCase& c : cases) {
    // The reading is chosen for the whole string. In Zo C3 AB 80 the pair C3 AB is valid alone,
    // but the stray 80 makes every byte convert by itself: C3 to C3 83, AB to C2 AB, 80 to E2 82
    // AC.
    EXPECT_EQ(toUtf8(c.bytes), c.text) << c.what;
    EXPECT_TRUE(isValidUtf8(toUtf8(c.bytes))) << c.what;
  }
}

TEST(ExportText, CsvFieldsAreQuotedWhereTheyMustBe) {
  // A lone quote is written as four: it is doubled, then wrapped in a pair. A tab or a zero byte
  // forces quotes as well, while a trailing space does not.
  const std::pair<std::string, std::string> cases[] = {
      {"Nova", "Nova"},
      {"", ""},
      {"Lou ", "Lou "},
      {"a,b", "\"a,b\""},
      {"The \"Pro\"", "\"The \"\"Pro\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"tab\there", "\"tab\there\""},
      {std::string("nul\0", 4), std::string("\"nul\0\"", 6)},
      {"=1+2", "=1+2"},  // data, not a formula: the CSV holds names as they are
  };
  for (const auto& [field, written] : cases) EXPECT_EQ(csvField(field), written) << field;
}

}  // namespace
}  // namespace korvex
