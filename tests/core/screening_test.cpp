#include "loading/screening.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

#include "core/test_names.h"

namespace korvex {

// Internal linkage: other test files may print the fate as well.
static std::ostream& operator<<(std::ostream& out, LineFate fate) {
  switch (fate) {
    case LineFate::Kept: return out << "Kept";
    case LineFate::Ignored: return out << "Ignored";
    case LineFate::Chat: return out << "Chat";
  }
  return out << "?";
}

namespace {

struct ScreenCase {
  std::string_view line;
  LineFate fate;
};

std::ostream& operator<<(std::ostream& out, const ScreenCase& c) {
  return out << '"' << c.line << '"';
}

constexpr ScreenCase kScreenCases[] = {
    // What makes a line an event line: "^7", or a sentry-gun message.
    {"Anna^7 was railed by Bert^7", LineFate::Kept},
    {"^^7", LineFate::Kept},
    {"Anna^1 was railed by Bert^2", LineFate::Ignored},
    {"Anna^ 7 was railed by Bert", LineFate::Ignored},
    {"Anna 7^", LineFate::Ignored},
    {"", LineFate::Ignored},
    {"Anna's Sentry Gun was destroyed by Bert.", LineFate::Kept},
    {"Anna's Sentry Gun was destroyed byBert.", LineFate::Ignored},
    {"Anna's sentry gun was destroyed by Bert.", LineFate::Ignored},
    // What takes it out again, each test exact and case-sensitive.
    {"Anna^7 entered the game", LineFate::Ignored},
    {"Anna^7 Entered The Game", LineFate::Kept},
    {"Anna^7 connected", LineFate::Ignored},
    {"Anna^7 disconnected", LineFate::Ignored},
    {"Anna^7 reconnected", LineFate::Ignored},
    {"Anna^7 Connected", LineFate::Kept},
    {"Unpure client detected^7", LineFate::Ignored},
    {"unpure client detected^7", LineFate::Kept},
    {"Server command overflow^7", LineFate::Ignored},
    {"server command overflow^7", LineFate::Kept},
    {"Anna's Sentry Gun was destroyed by connected Bert.", LineFate::Ignored},
    // A ':' always drops the line; with "^7" it is chat as well, whatever
    // else the line holds.
    {"Anna^7: hello", LineFate::Chat},
    {"Anna: hello", LineFate::Ignored},
    {"Anna: hello^1", LineFate::Ignored},
    {"Anna's Sentry Gun was destroyed by Bert: gg", LineFate::Ignored},
    {"Anna's Sentry Gun was destroyed by Bert^7: gg", LineFate::Chat},
    {"Anna^7 connected: hi", LineFate::Chat},
    {"Anna^7 entered the game:", LineFate::Chat},
    {"Unpure client detected: Anna^7", LineFate::Chat},
    {"Server command overflow^7:", LineFate::Chat},
};

class ScreeningCase : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreeningCase, SendsTheLineWhereItBelongs) {
  EXPECT_EQ(screenLine(GetParam().line), GetParam().fate);
}

INSTANTIATE_TEST_SUITE_P(Lines, ScreeningCase, testing::ValuesIn(kScreenCases),
                         [](const auto& p) { return test_names::spelling(p.param.line); });

}  // namespace
}  // namespace korvex
