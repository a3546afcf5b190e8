// korvex-microbench: the per-line routines that dominate a run over a large
// log: colour-code removal, screening and recognition.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "data/form1.h"
#include "loading/color_codes.h"
#include "loading/screening.h"
#include "recognition/kill_check.h"

namespace {

// A slice of a typical log, in the proportions of a match.
constexpr std::array<std::string_view, 16> kLogLines = {
    "Sleepy Potato^7 was melted Crim^8sonBanshe^0e^7's Plasmabomb",
    "Mongoose^7 almost dodged ^2BigO^3utlaw^7's Rocket",
    "Val^3kyrie2k^7 was sniped by Mongoose^7",
    "(Frost)^7 was gunned down by ^9Sable21^7's Super Shotgun",
    "Happy Pickle^7 was gunned down by Val^3kyrie2k^7",
    "DocWraith^7 ate Happy Pickle^7's Homing Missile",
    "^2BigO^3utlaw^7 got the BLUE flag!",
    "Crim^8sonBanshe^0e^7 defends RED's flag carrier against an agressive enemy",
    "^2BigO^3utlaw^7 burned himself.",
    "Sleepy Potato^7's Sentry Gun was destroyed by Crim^8sonBanshe^0e^7.",
    "Happy Pickle^7: rocket spam again",
    "(Ro^2gue^7): lol",
    "Rusty Pigeon^7 entered the game",
    "Ro^2gue^7 fell out of the world",
    "Server command overflow",
    "",
};

void BM_StripColorCodes(benchmark::State& state) {
  const std::string_view line = kLogLines[0];
  for (auto _ : state) benchmark::DoNotOptimize(korvex::StripColorCodes(line));
  // Counts the 60 bytes of the input line, colour codes included, so the rate compares directly
  // with the in-place variant.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_StripColorCodes);

void BM_StripColorCodesInPlace(benchmark::State& state) {
  const std::string_view line = kLogLines[0];
  // Must hold the whole sample line; a longer kLogLines[0] needs a larger buffer.
  char buffer[128];
  for (auto _ : state) {
    // The call overwrites its input, so each round needs a fresh copy; otherwise later rounds
    // would find the codes already gone. The copy is part of the measured time.
    std::memcpy(buffer, line.data(), line.size());
    benchmark::DoNotOptimize(korvex::stripColorCodesInPlace(buffer, line.size()));
    // Makes the compiler treat the buffer as read, so it cannot drop the writes to it.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_StripColorCodesInPlace);

void BM_ScreenLine(benchmark::State& state) {
  for (auto _ : state) {
    for (std::string_view line : kLogLines) benchmark::DoNotOptimize(korvex::screenLine(line));
  }
  // One iteration screens all 16 lines, so the time shown is for 16 while the item rate is per
  // line.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLogLines.size()));
}
BENCHMARK(BM_ScreenLine);

// The lines that reach recognition: kept by screening, colour codes removed.
void fillLogLineTable(korvex::Form1& form, std::size_t rows) {
  std::array<std::string, kLogLines.size()> kept;
  std::size_t keptCount = 0;
  for (std::string_view line : kLogLines) {
    if (korvex::screenLine(line) == korvex::LineFate::Kept) {
      kept[keptCount++] = korvex::StripColorCodes(line);
    }
  }
  // Repeats the kept lines in order until there are enough rows. At least one sample line must
  // pass screening, or the remainder would divide by zero.
  for (std::size_t r = 0; r < rows; ++r) form.List1.append(kept[r % keptCount]);
}

void BM_KillCheck(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  korvex::Form1 form;
  for (auto _ : state) {
    // Clearing and filling stay outside the measured time. Every round gets newly filled tables,
    // so what KillCheck did to them in one round cannot affect the next.
    state.PauseTiming();
    form.clearTables();
    fillLogLineTable(form, rows);
    state.ResumeTiming();
    korvex::KillCheck(form);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
// 10000 rows per round spread the cost of pausing and resuming the timer thinly over the lines.
BENCHMARK(BM_KillCheck)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
