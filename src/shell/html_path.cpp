/*
 * Derives the report path from a log path: reportFileName turns the log's file name into the
 * report's, and GetHtmlPath picks the folder.
 */
#include "shell/html_path.h"

#include <string>

namespace korvex {

std::string reportFileName(std::string_view logFileName) {
  // A compressed log is named after what it holds: game.log.gz as game.log.
  constexpr std::string_view compressed = ".gz";
  // The strict comparison keeps a file named just .gz from losing its whole name; it gives
  // .gz.html.
  if (logFileName.size() > compressed.size() && logFileName.ends_with(compressed)) {
    logFileName.remove_suffix(compressed.size());
  }
  constexpr std::string_view from = ".log";
  constexpr std::string_view to = ".html";
  std::string name;
  bool replaced = false;
  std::size_t start = 0;
  // Copies the text between matches and resumes after each one, so a.log.log gives a.html.html.
  for (std::size_t at; (at = logFileName.find(from, start)) != std::string_view::npos;
       start = at + from.size()) {
    name.append(logFileName.substr(start, at - start)).append(to);
    replaced = true;
  }
  name.append(logFileName.substr(start));
  if (!replaced) name.append(to);
  return name;
}

std::filesystem::path GetHtmlPath(const std::filesystem::path& log, std::string_view outputDir) {
  if (log.empty()) return {};
  const std::string name = reportFileName(log.filename().string());
  if (outputDir.empty()) return log.parent_path() / name;
  std::string dir(outputDir);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Only the root still ends in a slash here: /out// becomes /out/, and / stays /.
  if (dir.back() != '/') dir += '/';
  return dir + name;
}

}  // namespace korvex
