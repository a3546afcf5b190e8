#pragma once

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/host.h"

namespace korvex {

// The command line as the analysis's host: logs come from the arguments
// instead of a dialog, messages go to stderr (one line each, control
// characters escaped), the progress bar is drawn on
// stderr when it is a terminal, and the output folder stands in for the
// saved setting.
class CliHost : public Host {
 public:
  struct Options {
    std::deque<std::filesystem::path> logs;
    std::string outputDir;
    std::filesystem::path sideDir;
    std::filesystem::path programDir;
    bool open = false;
    bool quiet = false;
  };

  explicit CliHost(Options options);

  bool appendMode() const override { return appendMode_; }
  void setAppendMode(bool on) override { appendMode_ = on; }
  void setProcessCaption(std::string_view) override {}
  std::filesystem::path chooseLog(const std::filesystem::path& initialDir) override;
  std::vector<std::filesystem::path> upcomingLogs() const override {
    return {options_.logs.begin(), options_.logs.end()};
  }
  std::string readSetting(std::string_view key) override;
  std::filesystem::path programDir() override { return options_.programDir; }
  std::filesystem::path sideFileDir() override { return options_.sideDir; }
  // With --open: hands the report to xdg-open; when that cannot be started
  // or fails, says so and remembers it (openFailed()).
  void openDocument(const std::filesystem::path& path) override;
  bool openFailed() const { return openFailed_; }

  void showMessage(const Message& message) override;

  void setVisible(bool visible) override;
  void setMaximum(std::int64_t maximum) override { maximum_ = maximum; }
  std::int64_t maximum() const override { return maximum_; }
  void setValue(std::int64_t value) override;

 private:
  void drawBar(bool force);
  void openFailed(const std::string& reason, const std::filesystem::path& report);

  Options options_;
  bool appendMode_ = false;
  bool drawProgress_;
  bool barShown_ = false;
  bool openFailed_ = false;
  std::int64_t maximum_ = 1000;
  std::int64_t value_ = 0;
  int drawnPercent_ = -1;
};

}  // namespace korvex
