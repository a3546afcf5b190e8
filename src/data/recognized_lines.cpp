#include "data/recognized_lines.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace korvex {

void RecognizedLines::settle() {
  // The names not among the recent ones, numbered together in order.
  std::array<std::string_view, kPending> unknown;
  std::array<std::size_t, kPending> at;
  std::size_t count = 0;
  for (std::size_t i = 0; i < pendingNames_; ++i) {
    if (pendingIds_[i] == NameIds::kNone) {
      unknown[count] = pending_[i];
      at[count++] = i;
    }
  }
  std::array<std::uint32_t, kPending> ids;
  if (count > 0 && names.size() + count > names.room()) makeRoomForNames(count);
  if (count > 0) names.internAll(std::span(unknown.data(), count), ids.data());
  for (std::size_t j = 0; j < count; ++j) {
    pendingIds_[at[j]] = ids[j];
    recent_[markOf(unknown[j])] = {unknown[j], ids[j]};
  }
  // The records' columns grow once for all of them.
  const std::size_t records = pendingNames_ / 2;
  const std::size_t first = killers.size();
  killers.growUninitialized(records);
  victims.growUninitialized(records);
  for (std::size_t k = 0; k < records; ++k) {
    killers[first + k] = pendingIds_[2 * k];
    victims[first + k] = pendingIds_[2 * k + 1];
  }
  pendingNames_ = 0;
}

void RecognizedLines::makeRoomForNames(std::size_t coming) {
  // Till then the table doubles as it fills: the names of a game's log are
  // a few thousand at most, and all of them may come early.
  constexpr std::size_t kNamesBeforeRate = std::size_t{1} << 16;
  const std::size_t held = names.size();
  if (held < kNamesBeforeRate || walked_ == 0 || walked_ >= total_) return;
  // The slots for all the names still to come at this rate, made at once,
  // instead of doubling step by step, every step placing each name again.
  // A little short of the rate (7/8), so that an estimate a little high
  // does not double slots that would have held every name; and never more
  // than four times the names held, should the rest of the walk bring few
  // new ones.
  const double atThisRate = static_cast<double>(held) * static_cast<double>(total_) / static_cast<double>(walked_);
  const double wanted = std::min(atThisRate * 7 / 8, static_cast<double>(held) * 4);
  if (wanted > static_cast<double>(held + coming)) names.reserve(static_cast<std::size_t>(wanted));
}

void RecognizedLines::shrinkToFit() {
  settle();
  for (CodeVector* column : {&killers, &victims, &methods, &flagPlayers, &flagLabels}) column->shrinkToFit();
  sentries.shrinkToFit();
  recognised.shrinkToFit();
}

void RecognizedAhead::extend(const Table& list1, std::uint64_t versionBefore,
                             std::vector<RecognizedLines> runs) {
  // Once the version is dropped, here or in take, later runs are refused too, until reset sets it
  // again.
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
