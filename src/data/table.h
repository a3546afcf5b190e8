#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "data/row_vector.h"
#include "data/text_arena.h"

namespace korvex {

// One working table: an ordered list of text rows, numbered from 0.
// Rows are views whose text lives in the owning Form1's arena (or in static
// program data), so appending and removing never copy row text.
class Table {
 public:
  explicit Table(TextArena& arena) : arena_(&arena) {}

  // Copies text into the arena, then appends it as the new last row.
  void append(std::string_view text) {
    rows_.push_back(arena_->store(text));
    ++version_;
  }

  // Appends a view whose text already lives in the arena or in static data.
  void appendStored(std::string_view text) {
    rows_.push_back(text);
    ++version_;
  }

  std::size_t count() const { return rows_.size(); }
  std::string_view row(std::size_t r) const { return rows_[r]; }

  void set(std::size_t r, std::string_view text) {
    rows_[r] = arena_->store(text);
    rewritten();
  }

  // Deletes row r; every later row moves up one place.
  void remove(std::size_t r) {
    rows_.erase(r);
    rewritten();
  }

  void clear() {
    rows_.clear();
    rewritten();
  }

  // Removes every row for which keep(row number) is false, in one pass.
  // Gives the same table as walking from row 0 and removing the current row
  // without advancing, since that walk examines each original row once.
  template <class RowPredicate>
  void keepIf(RowPredicate keep) {
    std::size_t out = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      if (keep(r)) rows_[out++] = rows_[r];
    }
    rows_.truncate(out);
    // After recognition List1 keeps a small part of its rows: give back the rest.
    if (rows_.capacity() > 4096 && out < rows_.capacity() / 4) rows_.shrinkToFit();
    rewritten();
  }

  std::span<const std::string_view> rows() const { return rows_; }

  // Appends count empty rows and returns them to be filled in place; lets
  // several threads fill disjoint parts of the new rows at once.
  // Every one of them must be set before the table is read.
  std::span<std::string_view> appendForFill(std::size_t count) {
    const std::size_t first = rows_.size();
    rows_.growUninitialized(count);
    rewritten();  // the new rows are written after this
    return std::span<std::string_view>(rows_).subspan(first);
  }
  // Appends rows whose text already lives in the arena or in static data;
  // an empty table takes the column over without copying it.
  void appendStored(RowVector&& rows) {
    if (rows_.empty()) {
      rows_.swap(rows);
    } else {
      rows_.append(rows.data(), rows.size());
    }
    rows.clear();
    ++version_;
  }

  // Makes room for n rows in all, for a stage that knows how many it appends.
  void reserve(std::size_t n) { rows_.reserve(n); }

  // Changes with every change of the rows; lets an index built over the
  // table tell that it is out of date.
  std::uint64_t version() const { return version_; }
  // Changes with every change other than appending rows: while it stays,
  // the rows counted earlier are as they were.
  std::uint64_t rewrites() const { return rewrites_; }

 private:
  void rewritten() {
    ++version_;
    ++rewrites_;
  }

  TextArena* arena_;
  RowVector rows_;
  std::uint64_t version_ = 0;
  std::uint64_t rewrites_ = 0;
};

}  // namespace korvex
