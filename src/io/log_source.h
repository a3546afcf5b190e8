#pragma once

#include <filesystem>

#include "io/read_file.h"

namespace korvex {

// The log name that stands for standard input.
inline const std::filesystem::path kStandardInput = "-";

// Reads a log whole: the file at path, or standard input when path is "-".
// A log whose bytes begin with the gzip signature is decompressed; damaged
// or truncated compressed data makes it unreadable, with the reason.
ReadResult readLogSource(const std::filesystem::path& path);

// Reads what standard input holds, to its end.
ReadResult readStandardInput();

}  // namespace korvex
