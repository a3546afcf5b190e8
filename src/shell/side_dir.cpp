/*
 * Finds the program's folder and decides where its side files go. defaultSideFileDir prefers the
 * program folder when it passes both checks, and otherwise builds a per-user folder from the
 * environment.
 */
#include "shell/side_dir.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

namespace korvex {

bool isWritableDir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return false;
  std::random_device seed;
  const auto probe = dir / (".korvex-probe-" + std::to_string(seed()));
  // Mode x makes fopen fail when the file already exists, so the probe never truncates an existing
  // file.
  std::FILE* file = std::fopen(probe.c_str(), "wbx");
  if (file == nullptr) return false;
  std::fclose(file);
  std::filesystem::remove(probe, ec);
  return true;
}

namespace {

bool isSystemProgramDir(const std::filesystem::path& dir) {
  static constexpr const char* kSystemProgramDirs[] = {
      "/bin",          "/sbin",           "/usr/bin",        "/usr/sbin",
      "/usr/games",    "/usr/local/bin",  "/usr/local/sbin", "/usr/local/games",
  };
  std::error_code ec;
  const auto real = std::filesystem::weakly_canonical(dir, ec);
  if (ec) return false;
  for (const char* system : kSystemProgramDirs) {
    // equivalent compares the folders themselves and not their spelling, so a /bin linked to
    // /usr/bin matches. A listed folder that does not exist gives false, and the loop goes on.
    if (std::filesystem::equivalent(real, system, ec)) return true;
  }
  return false;
}

}  // namespace

bool programFolderHoldsFiles(const std::filesystem::path& programDir) {
  // The system check comes first, so a folder recognised as a system one never gets a probe file.
  return !isSystemProgramDir(programDir) && isWritableDir(programDir);
}

std::filesystem::path defaultSideFileDir(const std::filesystem::path& programDir) {
  if (programFolderHoldsFiles(programDir)) return programDir;
  std::filesystem::path base;
  // A variable set to an empty string counts as unset, here and for HOME below.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return programDir;
  }
  const auto dir = base / "korvex-log-analyzer";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::filesystem::path executableDir(const char* argv0) {
  std::error_code ec;
  // Linux names the running executable here; elsewhere fall back to argv[0].
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) self = std::filesystem::absolute(argv0 != nullptr ? argv0 : "", ec);
  return self.parent_path();
}

}  // namespace korvex
