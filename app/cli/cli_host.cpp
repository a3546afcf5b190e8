/*
 * Hands out the queued logs one by one and keeps messages and the progress bar from garbling each
 * other on stderr. setVisible() decides whether a bar is on screen, setValue() redraws it in place
 * through drawBar(), and showMessage() wipes it, prints its line and draws it again.
 * openDocument() waits for the opener to end, so openFailed() is settled when it returns.
 */
#include "app/cli/cli_host.h"

#include <unistd.h>

#include <iostream>

#include "app/cli/opener.h"
#include "app/cli/output.h"
#include "io/file_error.h"

namespace korvex {

// options_ is declared before drawProgress_ and so is initialised first; quiet is read from the
// member, not from the moved-from parameter.
CliHost::CliHost(Options options)
    : options_(std::move(options)), drawProgress_(!options_.quiet && isatty(STDERR_FILENO) == 1) {}

std::filesystem::path CliHost::chooseLog(const std::filesystem::path&) {
  // Each call uses up one log; an exhausted queue gives an empty path.
  if (options_.logs.empty()) return {};
  std::filesystem::path log = options_.logs.front();
  options_.logs.pop_front();
  return log;
}

std::string CliHost::readSetting(std::string_view key) {
  if (key == kSettingOutputDir) return options_.outputDir;
  return {};
}

void CliHost::openDocument(const std::filesystem::path& path) {
  if (!options_.open) return;
  Opener opener;
  std::string reason = opener.start(path);
  if (reason.empty()) reason = opener.reap(true);
  if (!reason.empty()) openFailed(reason, opener.document());
}

void CliHost::openFailed(const std::string& reason, const std::filesystem::path& report) {
  openFailed_ = true;
  showMessage({"Cannot open the report " + report.string() + ": " + reason, MessageIcon::Stop,
               report, reason});
}

void CliHost::showMessage(const Message& message) {
  if (barShown_) std::cerr << "\r\033[K";
  std::string line = "korvex: " + message.text;
  // "File Not Found" and the like name no file by themselves.
  if (!message.subject.empty() && message.text.find(message.subject.string()) == std::string::npos) {
    line += ": " + message.subject.string();
  }
  std::cerr << printable(line) << "\n";
  if (barShown_) drawBar(true);
}

void CliHost::setVisible(bool visible) {
  if (!drawProgress_) return;
  barShown_ = visible;
  if (visible) {
    drawBar(true);
  } else {
    std::cerr << "\r\033[K" << std::flush;
    drawnPercent_ = -1;
  }
}

void CliHost::setValue(std::int64_t value) {
  value_ = value;
  if (barShown_) drawBar(false);
}

void CliHost::drawBar(bool force) {
  const std::int64_t clamped = std::max<std::int64_t>(0, std::min(value_, maximum_));
  // A maximum of 0 draws 0 percent instead of dividing by zero. Value 250 of 1000 gives 25
  // percent, which fills 10 of the 40 cells.
  const int percent = maximum_ > 0 ? static_cast<int>(clamped * 100 / maximum_) : 0;
  if (!force && percent == drawnPercent_) return;
  drawnPercent_ = percent;
  constexpr int kWidth = 40;
  const int filled = percent * kWidth / 100;
  std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
            << std::string(static_cast<std::size_t>(kWidth - filled), ' ') << "] " << percent
            << "%" << std::flush;
}

}  // namespace korvex
