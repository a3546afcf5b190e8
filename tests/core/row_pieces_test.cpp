// Rows laid out in pieces side by side come out as they would one after
// another: every row once and in order, the text around them in its place,
// and the writes one at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <span>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/test_names.h"
#include "report/row_pieces.h"

namespace korvex {
namespace {

// Row r: its number and a tail of r % 7 letters; every tenth row is empty,
// and so are those from 50,000 to 60,000 (more than a batch of them, as
// in the class tables, where most players have no row).
void appendRow(std::string& text, std::size_t r) {
  if (r % 10 == 3 || (r >= 50'000 && r < 60'000)) return;
  text += std::to_string(r);
  text.append(r % 7, 'x');
  text += '\n';
}

struct RowPiecesCase {
  std::string what;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // rows() of [first, last), in turn
};

void PrintTo(const RowPiecesCase& c, std::ostream* out) { *out << c.what; }

class RowPiecesOrder : public testing::TestWithParam<RowPiecesCase> {};

// Both ways: a write of each text, and the texts of a batch together.
TEST_P(RowPiecesOrder, HandsOnTheSameBytesAsRowsOneAfterAnother) {
  for (const bool together : {false, true}) {
    SCOPED_TRACE(together ? "parts together" : "parts one by one");
    std::string expected;
    std::string written;
    std::atomic<int> writing{0};
    bool overlapped = false;
    const std::function<void(std::string_view)> write = [&](std::string_view bytes) {
      if (writing.fetch_add(1) != 0) overlapped = true;
      written += bytes;
      writing.fetch_sub(1);
    };
    const RowPieces::PartsWriter writeParts = [&](std::span<const std::string_view> parts) {
      if (writing.fetch_add(1) != 0) overlapped = true;
      for (const std::string_view part : parts) written += part;
      writing.fetch_sub(1);
    };
    std::string out;
    RowPieces pieces(out, write, 1 << 16, together ? &writeParts : nullptr);
    for (const auto& [first, last] : GetParam().ranges) {
      // Text between the calls, as the report's headings and totals.
      out += "between " + std::to_string(first) + "\n";
      expected += "between " + std::to_string(first) + "\n";
      pieces.rows(first, last, appendRow);
      for (std::size_t r = first; r < last; ++r) appendRow(expected, r);
    }
    out += "end\n";
    expected += "end\n";
    pieces.flush();
    EXPECT_TRUE(written == expected) << "written " << written.size() << " bytes, expected " << expected.size();
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(out.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    RowPieces, RowPiecesOrder,
    testing::Values(RowPiecesCase{"a few rows", {{0, 10}}},
                    RowPiecesCase{"one batch and a bit", {{0, 9'001}}},
                    RowPiecesCase{"many batches", {{0, 100'003}}},
                    RowPiecesCase{"calls one after another", {{0, 30'000}, {30'000, 30'000}, {5, 70'001}, {0, 3}}},
                    RowPiecesCase{"a range from the middle", {{40'000, 90'000}}}),
    [](const auto& p) { return test_names::fromWords(p.param.what); });

}  // namespace
}  // namespace korvex
