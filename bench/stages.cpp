// korvex-stages: where one analysis of a log spends its wall time. Runs File >
// Open through the real shell with a host that stamps the time of every call
// the shell makes to it (the progress bar moves between the stages), then
// loads the log once more and times recognition, the roster and the team
// placement on their own, which the progress bar does not separate. The
// second half runs on memory the first half has already touched and freed,
// so it shows what the stages cost without the page faults of a fresh
// process; the first half is what a run of korvex pays.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "loading/load_file.h"
#include "rss_sampler.h"
#include "recognition/kill_check.h"
#include "shell/analysis_run.h"
#include "teams/roster.h"
#include "teams/team_resolution.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the log and the folders from the command line and notes the time of
// every call, so the gaps between them are the stages of the run.
class TimingHost : public korvex::Host {
 public:
  struct Stamp {
    std::string call;
    Clock::time_point at;
    std::size_t repeats = 1;  // progress steps merged into this line
    std::size_t residentAt = 0;    // bytes, with --memory
    std::size_t residentPeak = 0;  // the most since the stamp before
  };

  TimingHost(std::filesystem::path log, std::filesystem::path dir, korvex_bench::RssSampler* memory = nullptr)
      : log_(std::move(log)), dir_(std::move(dir)), memory_(memory) {}

  bool appendMode() const override { return false; }
  void setAppendMode(bool) override {}
  void setProcessCaption(std::string_view) override {}
  std::filesystem::path chooseLog(const std::filesystem::path&) override {
    stamp("chooseLog");
    return log_;
  }
  std::string readSetting(std::string_view key) override {
    stamp("readSetting(" + std::string(key) + ")");
    return key == korvex::kSettingOutputDir ? dir_.string() : std::string();
  }
  std::filesystem::path programDir() override { return dir_; }
  std::filesystem::path sideFileDir() override { return dir_; }
  void openDocument(const std::filesystem::path&) override { stamp("openDocument"); }
  void showMessage(const korvex::Message& message) override {
    std::cerr << "korvex-stages: " << message.text << "\n";
  }
  void setVisible(bool visible) override { stamp(visible ? "setVisible(true)" : "setVisible(false)"); }
  void setMaximum(std::int64_t maximum) override {
    maximum_ = maximum;
    stamp("setMaximum(" + std::to_string(maximum) + ")");
  }
  std::int64_t maximum() const override { return maximum_; }
  void setValue(std::int64_t value) override { stamp("setValue(" + std::to_string(value) + ")"); }

  void stamp(std::string call) {
    const bool step = call.rfind("setValue", 0) == 0;
    const std::size_t peak = memory_ != nullptr ? memory_->takePeak() : 0;
    const std::size_t now = memory_ != nullptr ? memory_->last() : 0;
    // The steps while counting, one per player, make one line: a run of
    // progress steps that follows a new maximum.
    if (step && stepsAfterMaximum_) {
      Stamp& last = stamps_.back();
      last = {std::move(call), Clock::now(), last.repeats + 1, now, std::max(peak, last.residentPeak)};
      return;
    }
    stepsAfterMaximum_ = step && !stamps_.empty() && stamps_.back().call.rfind("setMaximum", 0) == 0;
    stamps_.push_back({std::move(call), Clock::now(), 1, now, peak});
  }
  const std::vector<Stamp>& stamps() const { return stamps_; }

 private:
  std::filesystem::path log_;
  std::filesystem::path dir_;
  std::int64_t maximum_ = 1000;
  korvex_bench::RssSampler* memory_;
  std::vector<Stamp> stamps_;
  bool stepsAfterMaximum_ = false;
};

constexpr double kMiB = 1024.0 * 1024.0;

void printShellRun(const std::filesystem::path& log, const std::filesystem::path& dir, bool memory) {
  std::optional<korvex_bench::RssSampler> sampler;
  if (memory) sampler.emplace();
  korvex_bench::RssSampler* const rss = sampler ? &*sampler : nullptr;
  const auto start = Clock::now();
  std::vector<TimingHost::Stamp> stamps;
  const auto stampHere = [&](std::string call) {
    const std::size_t peak = rss != nullptr ? rss->takePeak() : 0;
    stamps.push_back({std::move(call), Clock::now(), 1, rss != nullptr ? rss->residentNow() : 0, peak});
  };
  {
    TimingHost host(log, dir, rss);
    korvex::AnalysisShell shell(host);
    shell.mnuOpen_Click();
    stamps = host.stamps();
    stampHere("(shell returned)");
  }
  stampHere("(working data freed)");

  std::printf("File > Open through the shell: the time before each call the shell made%s\n",
              memory ? " (and the resident MiB at the call, the most before it)" : "");
  auto previous = start;
  for (const auto& s : stamps) {
    std::printf("  %9.1f ms  ", std::chrono::duration<double, std::milli>(s.at - previous).count());
    if (memory) std::printf("%7.1f %7.1f  ", s.residentAt / kMiB, s.residentPeak / kMiB);
    std::printf("%s", s.call.c_str());
    if (s.repeats > 1) std::printf(" (the last of %zu steps)", s.repeats);
    std::printf("\n");
    previous = s.at;
  }
  std::printf("  %9.1f ms  total\n\n",
              std::chrono::duration<double, std::milli>(previous - start).count());
}

void printRecognitionAlone(const std::filesystem::path& log, const std::filesystem::path& dir) {
  TimingHost host(log, dir);
  korvex::SideFileProblems problems(host);
  korvex::Form1 form;
  auto start = Clock::now();
  korvex::LoadFile(form, {log, false, dir}, [&] { form.clearTables(); }, host, problems);
  const double load = msSince(start);
  const std::size_t lines = form.List1.count();
  start = Clock::now();
  korvex::KillCheck(form);
  const double recognition = msSince(start);
  start = Clock::now();
  form.buildIndexes();
  const double indexes = msSince(start);
  start = Clock::now();
  korvex::GetIndividualPlayers(form);
  const double roster = msSince(start);
  start = Clock::now();
  korvex::SplitByColor(form);
  const double split = msSince(start);
  std::vector<double> passes;
  for (int pass = 0; pass < 3; ++pass) {
    start = Clock::now();
    korvex::subCheckTeam(form);
    passes.push_back(msSince(start));
  }
  std::printf("The stages on their own, again, on memory already touched once\n");
  std::printf("  %9.1f ms  LoadFile (%zu event lines kept)\n", load, lines);
  std::printf("  %9.1f ms  KillCheck (%zu kill records, %zu left unrecognised)\n", recognition,
              form.List2.count(), form.List1.count());
  std::printf("  %9.1f ms  buildIndexes (kill index, flag-event index, flag credits)\n", indexes);
  std::printf("  %9.1f ms  GetIndividualPlayers (%zu players)\n", roster, form.List7.count());
  std::printf("  %9.1f ms  SplitByColor (%zu flag events)\n", split, form.List5.count());
  for (std::size_t pass = 0; pass < passes.size(); ++pass) {
    std::printf("  %9.1f ms  subCheckTeam, pass %zu\n", passes[pass], pass + 1);
  }
  std::printf("            %zu Blue and %zu Red players\n", form.List8.count(), form.List9.count());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Times the stages of one analysis of LOG.", "korvex-stages"};
  std::filesystem::path log;
  std::filesystem::path dir;
  bool memory = false;
  app.add_flag("--memory", memory,
               "also print the resident memory at each call of the shell's run and the most before it "
               "(sampled by a thread of its own)");
  app.add_option("LOG", log, "the log to analyse")->required()->check(CLI::ExistingFile);
  app.add_option("--work-dir", dir, "where the side files and the report go")
      ->required()
      ->check(CLI::ExistingDirectory);
  CLI11_PARSE(app, argc, argv);

  printShellRun(log, dir, memory);
  printRecognitionAlone(log, dir);
  return 0;
}
