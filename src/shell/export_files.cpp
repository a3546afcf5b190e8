/*
 * Sends an export to a file or to standard output. The report functions hand over their text piece
 * by piece through a callback, and Writer wraps them so that both targets take the same producer.
 */
#include "shell/export_files.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "io/text_file.h"
#include "report/csv_export.h"

namespace korvex {
namespace {

using Writer = std::function<void(std::function<void(std::string_view)>)>;

std::optional<ExportProblem> writeAtomically(const std::filesystem::path& path, const Writer& fill) {
  AtomicFile file(path);
  fill([&](std::string_view bytes) { file.write(bytes); });
  if (const FileError error = file.commit()) return ExportProblem{path, error.reason};
  return std::nullopt;
}

std::optional<ExportProblem> writeStandardOutput(const Writer& fill) {
  int error = 0;
  fill([&](std::string_view bytes) {
    errno = 0;
    // After the first failure the remaining pieces are dropped, though fill still runs to its end,
    // and that first error is the one reported.
    if (error == 0 && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
      // A short write may leave errno at 0; EIO then stands in, so that error becomes nonzero.
      error = errno != 0 ? errno : EIO;
    }
  });
  errno = 0;
  // stdout may be buffered, so a full disk can show up only at this flush.
  if (error == 0 && std::fflush(stdout) != 0) error = errno != 0 ? errno : EIO;
  if (error != 0) return ExportProblem{kStandardStream, errnoReason(error)};
  return std::nullopt;
}

}  // namespace

std::optional<ExportProblem> writeJsonFile(const std::filesystem::path& path,
                                           const ReportNumbers& numbers, const ExportInfo& info) {
  const Writer fill = [&](const std::function<void(std::string_view)>& write) {
    writeJsonExport(numbers, info, write);
  };
  return path == kStandardStream ? writeStandardOutput(fill) : writeAtomically(path, fill);
}

std::optional<ExportProblem> writeCsvFiles(const std::filesystem::path& dir,
                                           const ReportNumbers& numbers) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return ExportProblem{dir, ec.message()};
  if (auto problem = writeAtomically(dir / kPlayersCsvFile, [&](const auto& write) {
        writePlayersCsv(numbers, write);
      })) {
    return problem;
  }
  // The players file is already in place by now and stays there if this one fails.
  return writeAtomically(dir / kTeamsCsvFile,
                         [&](const auto& write) { writeTeamsCsv(numbers, write); });
}

}  // namespace korvex
