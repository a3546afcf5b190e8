#pragma once

#include <filesystem>
#include <string_view>

namespace korvex {

// The report's path for a log: a trailing ".gz" of the log's file name is
// dropped first (game.log.gz gives game.html); then in the name every ".log" becomes
// ".html" (case-sensitive, left to right), or ".html" is appended when there
// is none; folder names never change. The report goes into outputDir when it
// is set, joined with one separator, otherwise beside the log. An empty log
// path gives an empty report path.
std::filesystem::path GetHtmlPath(const std::filesystem::path& log, std::string_view outputDir);

// The file name part of the rule above.
std::string reportFileName(std::string_view logFileName);

}  // namespace korvex
