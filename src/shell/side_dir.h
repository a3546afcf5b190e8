#pragma once

#include <filesystem>

namespace korvex {

// Where the side files go by default: the program's own folder, or, when it
// may not hold them (programFolderHoldsFiles), the per-user data folder
// ($XDG_DATA_HOME/korvex-log-analyzer, else ~/.local/share/korvex-log-analyzer),
// created when missing.
std::filesystem::path defaultSideFileDir(const std::filesystem::path& programDir);

// Whether the program's own folder takes the files the program keeps beside
// itself: when a file can be created there and it is not one of the system's
// folders of installed programs (/usr/bin and the like), which root could
// write to but which belong to the package manager.
bool programFolderHoldsFiles(const std::filesystem::path& programDir);

// Whether a file can be created in dir.
bool isWritableDir(const std::filesystem::path& dir);

// The folder of the running executable.
std::filesystem::path executableDir(const char* argv0);

}  // namespace korvex
