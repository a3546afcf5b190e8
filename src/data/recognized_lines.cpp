#include "data/recognized_lines.h"

#include <iterator>

namespace korvex {

void RecognizedLines::shrinkToFit() {
  for (CodeVector* column : {&killers, &victims, &methods}) column->shrinkToFit();
  for (RowVector* column : {&flagPlayers, &flagLabels, &sentries}) column->shrinkToFit();
  recognised.shrink_to_fit();
}

void RecognizedAhead::extend(const Table& list1, std::uint64_t versionBefore,
                             std::vector<RecognizedLines> runs) {
  if (!version_ || *version_ != versionBefore) {
    runs_.clear();
    version_.reset();
    return;
  }
  runs_.insert(runs_.end(), std::make_move_iterator(runs.begin()), std::make_move_iterator(runs.end()));
  version_ = list1.version();
}

std::vector<RecognizedLines> RecognizedAhead::take() {
  std::vector<RecognizedLines> runs = std::move(runs_);
  runs_.clear();
  version_.reset();
  return runs;
}

void RecognizedAhead::reset(const Table& list1) {
  runs_ = std::vector<RecognizedLines>();
  version_ = list1.version();
}

}  // namespace korvex
