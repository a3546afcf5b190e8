/*
 * Fixes the entry width at construction; copies read the same at either width.
 */
#include "data/first_records.h"

namespace korvex {

// From 4294967295 records on it is wide, so record numbers below the count never equal
// kNarrowNone.
FirstRecords::FirstRecords(std::size_t names, std::size_t records) : wide_(records >= kNarrowNone) {
  if (wide_) {
    wideRecords_.assign(names, kNoRecord);
  } else {
    narrowRecords_.assign(names, kNarrowNone);
  }
}

std::vector<std::uint64_t> FirstRecords::values() const {
  std::vector<std::uint64_t> all(size());
  for (std::size_t name = 0; name < all.size(); ++name) all[name] = (*this)[name];
  return all;
}

}  // namespace korvex
