#include "app/cli/cli_host.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>

#include "app/cli/output.h"
#include "io/file_error.h"

extern char** environ;

namespace korvex {

CliHost::CliHost(Options options)
    : options_(std::move(options)), drawProgress_(!options_.quiet && isatty(STDERR_FILENO) == 1) {}

std::filesystem::path CliHost::chooseLog(const std::filesystem::path&) {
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
  // Absolute, so that no report name is taken for an option ("-x.html");
  // handed to the opener as one argument, never through a shell.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  std::string program = "xdg-open";
  std::string argument = (ec ? path : absolute).string();
  char* argv[] = {program.data(), argument.data(), nullptr};
  // The opener starts with no signal blocked or ignored: it must not inherit
  // what this program set up for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    openFailed("cannot start " + program + ": " + errnoReason(error), argument);
    return;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    openFailed(program + " ended with status " + std::to_string(WEXITSTATUS(status)), argument);
  } else if (WIFSIGNALED(status)) {
    openFailed(program + " ended by signal " + std::to_string(WTERMSIG(status)), argument);
  }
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
