/*
 * Appends and clears through columns(), so that the parallel lists keep equal row counts.
 */
#include "stats/statistics_lists.h"

namespace korvex {

void StatisticsLists::appendRow(const std::array<std::string, kColumnCount>& cells) {
  auto lists = columns();
  for (std::size_t c = 0; c < kColumnCount; ++c) lists[c]->append(cells[c]);
}

void StatisticsLists::clear() {
  for (TextList* list : columns()) list->clear();
}

}  // namespace korvex
