/*
 * Starts a background task on construction that sweeps the table and writes the remaining rows to
 * a private file; wait() joins it before reading its error.
 */
#include "shell/unknown_lines.h"

#include <cstdint>
#include <string_view>

#include "io/text_file.h"

namespace korvex {

UnknownLinesFile::UnknownLinesFile(Table& rows, List1Sweep sweep, const std::filesystem::path& dir)
    : rows_(rows), sweep_(std::move(sweep)), dir_(dir) {
  writing_.emplace([this] { write(); });
}

void UnknownLinesFile::write() {
  sweep_(rows_);
  file_ = PrivateFile(dir_);
  std::uint64_t size = 0;
  // Two bytes more per row for CR LF: rows of 3 and 0 bytes give 7.
  for (std::string_view row : rows_.rows()) size += row.size() + 2;
  LineFile lines(file_, 0, size);
  for (std::string_view row : rows_.rows()) lines.writeLine(row);
  error_ = lines.close();
}

FileError UnknownLinesFile::wait() {
  writing_->wait();
  return error_;
}

}  // namespace korvex
