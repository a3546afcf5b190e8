#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvex::fuzz {

// The last bytes of every complete report.
inline constexpr std::string_view kReportEnd = "</center></table></body></html>\r\n";

// This process's scratch folder: made on first use under the system's
// temporary folder ($TMPDIR), reused by every input, removed at exit.
const std::filesystem::path& scratchDir();

// Stops the run as a finding (libFuzzer saves the input) when ok is false.
void require(bool ok, std::string_view what);

void writeBytes(const std::filesystem::path& path, std::string_view bytes);
// The file's bytes; a missing or unreadable file is a finding.
std::string readBytes(const std::filesystem::path& path);

// How many lines loading cuts the bytes into: every CR and every LF ends one.
std::size_t lineBreaks(std::string_view bytes);

// The number of lines of one of the program's text files, after checking
// that it exists and is nothing but lines ended by CR LF.
std::size_t textFileLines(const std::filesystem::path& path);

// Checks that the report exists and is complete; returns its bytes.
std::string requireReport(const std::filesystem::path& path);

}  // namespace korvex::fuzz
