#include "loading/log_output.h"

#include <utility>

namespace korvex {

LogOutputFiles::Destination LogOutputFiles::prepare(const std::filesystem::path& dir,
                                                    const Table& list1) {
  if (dir != dir_) clear();
  dir_ = dir;
  // The lagging file can be written on only when List1 still holds what the
  // last load left (so the file's rows are List1's first rows) and no one
  // has linked or changed the file since.
  const bool reusable = list1.version() == tableVersion_ && lagging_.rows <= list1.count() &&
                        lagging_.file.unchangedAt(lagging_.size);
  if (reusable) {
    writing_ = std::move(lagging_);
  } else {
    lagging_ = {};
    writing_ = {PrivateFile(dir), 0, 0};
  }
  lagging_ = {};
  const bool lastLoadAhead = reusable && writing_.rows == keptFrom_;
  return {&writing_.file, writing_.rows, writing_.size, lastLoadAhead ? &kept_ : nullptr};
}

FileError LogOutputFiles::publish(const std::filesystem::path& target, const Table& list1,
                                  std::uint64_t size, const InputFiles& inputs, bool keep,
                                  std::size_t keptFrom, std::vector<std::string_view> kept) {
  if (!keep) return publishAlone(target, inputs);
  const FileError error = publishUnlessInput(writing_.file, target, inputs);
  keptFrom_ = keptFrom;
  kept_ = std::move(kept);
  writing_.rows = list1.count();
  writing_.size = size;
  if (error) {
    // Still unpublished, and holding every row: the next load only adds.
    lagging_ = std::move(writing_);
  } else {
    lagging_ = std::move(published_);
    published_ = std::move(writing_);
  }
  writing_ = {};
  tableVersion_ = list1.version();
  return error;
}

FileError LogOutputFiles::publishAlone(const std::filesystem::path& target, const InputFiles& inputs) {
  const FileError error = publishUnlessInput(writing_.file, target, inputs);
  clear();
  return error;
}

void LogOutputFiles::clear() {
  kept_.clear();
  published_ = {};
  lagging_ = {};
  writing_ = {};
  dir_.clear();
}

}  // namespace korvex
