#pragma once

#include <filesystem>

namespace korvex {

// Where the side files go by default: the program's own folder, or, when
// that cannot be written to (an installed program), the per-user data folder
// ($XDG_DATA_HOME/korvex-log-analyzer, else ~/.local/share/korvex-log-analyzer),
// created when missing.
std::filesystem::path defaultSideFileDir(const std::filesystem::path& programDir);

// Whether a file can be created in dir.
bool isWritableDir(const std::filesystem::path& dir);

// The folder of the running executable.
std::filesystem::path executableDir(const char* argv0);

}  // namespace korvex
