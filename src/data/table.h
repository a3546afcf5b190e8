#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

#include "data/line_rows.h"
#include "data/name_ids.h"
#include "data/number_runs.h"
#include "data/row_vector.h"
#include "data/text_arena.h"

namespace korvex {

// One working table: an ordered list of text rows, numbered from 0.
// Rows are views whose text lives in the owning Form1's arena (or in static
// program data), so appending and removing never copy row text.
//
// A table made with a NameIds stores each row as the number of its text
// there instead (4 bytes, not 16): tables of names repeated over millions of
// rows take a quarter of the memory, and an index over them finds the
// numbers ready. Several tables may share one NameIds; its names must stay
// valid while the tables hold them, and it only grows.
//
// A table of views may also hold rows appended as LineRows (a log's lines
// just loaded, 4 bytes a row) until the first other change, which turns
// them into views; the recognition stage's sweep keeps only the few rows
// that stay as views. Likewise it may hold the numbers of names another
// table's NameIds keeps (the roster: millions of the kill table's names, 4
// bytes a row) until the first change other than appending more of them or
// keeping some. Such numbers may be packed as runs (packNumbers): they
// read the same, and the first change, or numbersIn(), unpacks them.
//
// A table of numbered names with few distinct texts (the kill methods) may
// keep its numbers in one byte each (NumberWidth::ByteWhileTheyFit) while
// every one is below 256: a quarter of the room over millions of records.
// A larger number, or a reader that wants them as 4 bytes (codes(),
// appendCodesForFill), widens them for good.
class Table {
 public:
  enum class NumberWidth { Four, ByteWhileTheyFit };

  explicit Table(TextArena& arena) : arena_(&arena) {}
  Table(TextArena& arena, NameIds& names, NumberWidth width = NumberWidth::Four)
      : arena_(&arena),
        names_(&names),
        bytesWhileTheyFit_(width == NumberWidth::ByteWhileTheyFit),
        inBytes_(bytesWhileTheyFit_) {}

  // Copies text into the arena, then appends it as the new last row.
  void append(std::string_view text) {
    if (names_ != nullptr) {
      pushCode(codeOf(text));
    } else {
      viewsOnly();
      rows_.push_back(arena_->store(text));
    }
    ++version_;
  }

  // Appends a view whose text already lives in the arena or in static data.
  void appendStored(std::string_view text) {
    if (names_ != nullptr) {
      pushCode(names_->intern(text));
    } else {
      viewsOnly();
      rows_.push_back(text);
    }
    ++version_;
  }

  std::size_t count() const {
    return names_ != nullptr ? codeCount() : rows_.size() + lines_.size() + namesOf_.size() + packed_.size();
  }
  std::string_view row(std::size_t r) const {
    if (names_ != nullptr) return names_->name(codeAt(r));
    if (!lines_.empty()) return lines_[r];
    if (!namesOf_.empty()) [[unlikely]] return owner_->name(namesOf_[r]);
    if (!packed_.empty()) [[unlikely]] return owner_->name(packed_[r]);
    return rows_[r];
  }

  void set(std::size_t r, std::string_view text) {
    if (names_ != nullptr) {
      setCode(r, codeOf(text));
    } else {
      viewsOnly();
      rows_[r] = arena_->store(text);
    }
    rewritten();
  }

  // Deletes row r; every later row moves up one place.
  void remove(std::size_t r) {
    if (names_ != nullptr) {
      withCodes([r](auto& codes) { codes.erase(r); });
    } else {
      viewsOnly();
      rows_.erase(r);
    }
    rewritten();
  }

  void clear() {
    rows_.clear();
    lines_.clear();
    codes_.clear();
    bytes_.clear();
    inBytes_ = bytesWhileTheyFit_;  // an empty table starts again as made
    namesOf_.clear();
    packed_ = NumberRuns();
    owner_ = nullptr;
    rewritten();
  }

  // Removes every row for which keep(row number) is false, in one pass.
  // Gives the same table as walking from row 0 and removing the current row
  // without advancing, since that walk examines each original row once.
  template <class RowPredicate>
  void keepIf(RowPredicate keep) {
    unpack();
    if (names_ != nullptr) {
      withCodes([&keep](auto& codes) { keepRows(codes, keep); });
    } else if (!namesOf_.empty()) {
      keepRows(namesOf_, keep);
    } else if (!lines_.empty()) {
      // The kept rows become views; the table is read as it was meanwhile.
      RowVector kept;
      for (std::size_t r = 0; r < lines_.size(); ++r) {
        if (keep(r)) kept.push_back(lines_[r]);
      }
      rows_.swap(kept);
      lines_.clear();
    } else {
      keepRows(rows_, keep);
    }
    rewritten();
  }

  // Keeps only the rows with these numbers (in ascending order), as keepIf
  // with a predicate true for exactly them: for a sweep that finds the few
  // rows that stay without asking about every row.
  void keepOnly(std::span<const std::size_t> kept) {
    unpack();
    if (names_ != nullptr) {
      withCodes([kept](auto& codes) { compact(codes, kept); });
    } else if (!namesOf_.empty()) {
      compact(namesOf_, kept);
    } else if (!lines_.empty()) {
      RowVector views;
      views.reserve(kept.size());
      for (const std::size_t r : kept) views.push_back(lines_[r]);
      rows_.swap(views);
      lines_.clear();
    } else {
      compact(rows_, kept);
    }
    rewritten();
  }

  // The rows of a table of views (one made without a NameIds) that holds
  // no LineRows and no numbers of names.
  std::span<const std::string_view> rows() const {
    if (names_ != nullptr || !lines_.empty() || !namesOf_.empty() || !packed_.empty()) {
      throw std::logic_error("the table's rows are not views");
    }
    return rows_;
  }

  // Appends count empty rows and returns them to be filled in place; lets
  // several threads fill disjoint parts of the new rows at once.
  // Every one of them must be set before the table is read.
  // A table of views only.
  std::span<std::string_view> appendForFill(std::size_t count) {
    viewsOnly();
    notNumbered();
    const std::size_t first = rows_.size();
    rows_.growUninitialized(count);
    rewritten();  // the new rows are written after this
    return std::span<std::string_view>(rows_).subspan(first);
  }
  // Appends rows whose text already lives in the arena or in static data;
  // an empty table takes the column over without copying it.
  // A table of views only.
  void appendStored(RowVector&& rows) {
    viewsOnly();
    notNumbered();
    takeOrAppend(rows_, rows);
    ++version_;
  }
  // Appends rows whose text already lives in the arena, as LineRows while
  // the table holds no views. A table of views only.
  void appendStored(LineRows&& rows) {
    notNumbered();
    unpack();
    if (rows_.empty() && namesOf_.empty()) {
      lines_.append(std::move(rows));
    } else {
      viewsOnly();
      rows_.reserve(rows_.size() + rows.size());
      for (std::size_t r = 0; r < rows.size(); ++r) rows_.push_back(rows[r]);
      rows.clear();
    }
    ++version_;
  }

  // Appends the names with these numbers in owner as rows. While the table
  // holds nothing else, or only numbers in the same owner, it keeps just the
  // numbers: owner must then keep those names as they are for as long as the
  // table holds them (a NameIds only grows). A table of views only.
  void appendNamesOf(const NameIds& owner, std::span<const std::uint32_t> ids) {
    notNumbered();
    unpack();
    if (rows_.empty() && lines_.empty() && (namesOf_.empty() || owner_ == &owner)) {
      owner_ = &owner;
      namesOf_.append(ids.data(), ids.size());
    } else {
      viewsOnly();
      rows_.reserve(rows_.size() + ids.size());
      for (const std::uint32_t id : ids) rows_.push_back(owner.name(id));
    }
    ++version_;
  }

  // As above; while the table holds nothing it takes the block of ids as it
  // is (with millions of names, no copy of megabytes). ids is left empty.
  void appendNamesOf(const NameIds& owner, CodeVector&& ids) {
    notNumbered();
    unpack();
    if (rows_.empty() && lines_.empty() && namesOf_.empty()) {
      owner_ = &owner;
      namesOf_.swap(ids);
      ++version_;
    } else {
      appendNamesOf(owner, std::span<const std::uint32_t>(ids));
    }
    ids.clear();
  }

  // The number in owner of every row, when the table keeps its rows as just
  // those numbers (see appendNamesOf); else empty. Packed numbers are
  // unpacked first: unlike row(), not for several threads at once.
  std::span<const std::uint32_t> numbersIn(const NameIds& owner) const {
    if (owner_ != &owner || !rows_.empty() || !lines_.empty()) return {};
    unpack();
    return namesOf_;
  }
  // When the table keeps its rows as just numbers of names, keeps them as
  // runs (NumberRuns) if those take at most `share` of the numbers' own
  // room: a roster of millions of names numbered as they came, once only its
  // rows are read. The rows, version() and rewrites() stay as they are.
  // Whether they are packed now.
  bool packNumbers(double share = 1.0 / 8) {
    if (namesOf_.empty() || !rows_.empty() || !lines_.empty()) return !packed_.empty();
    const double room = static_cast<double>(namesOf_.size() * sizeof(std::uint32_t)) * share;
    const std::size_t mostRuns = room >= static_cast<double>(SIZE_MAX / 2)
                                     ? SIZE_MAX
                                     : static_cast<std::size_t>(room / kRoomOfARun);
    std::optional<NumberRuns> runs = NumberRuns::pack(namesOf_, mostRuns);
    if (!runs) return false;
    packed_ = std::move(*runs);
    namesOf_ = CodeVector();
    return true;
  }

  // For a table of numbered names: the NameIds that holds them, else null.
  const NameIds* names() const { return names_; }
  // The number of each row's text in names(); numbers kept in bytes are
  // widened first (for good): unlike row(), not for several threads at once.
  std::span<const std::uint32_t> codes() const {
    widen();
    return codes_;
  }
  // The numbers as byte codes() holds them, while the table keeps them in
  // bytes (see NumberWidth); else empty.
  std::span<const std::uint8_t> byteCodes() const { return bytes_; }
  bool keepsCodesInBytes() const { return inBytes_; }
  // As appendForFill, for the numbers of rows in names(); the table's
  // numbers are widened first.
  std::span<std::uint32_t> appendCodesForFill(std::size_t count) {
    widen();
    const std::size_t first = codes_.size();
    codes_.growUninitialized(count);
    rewritten();
    return std::span<std::uint32_t>(codes_).subspan(first);
  }
  // As appendCodesForFill, for a table that keeps its numbers in bytes and
  // numbers that all fit one.
  std::span<std::uint8_t> appendByteCodesForFill(std::size_t count) {
    if (!inBytes_) throw std::logic_error("the table's numbers are not kept in bytes");
    const std::size_t first = bytes_.size();
    bytes_.growUninitialized(count);
    rewritten();
    return std::span<std::uint8_t>(bytes_).subspan(first);
  }
  // As appendStored, for the numbers of rows in names(). A table keeping
  // its numbers in bytes keeps these so too when they fit.
  void appendCodes(CodeVector&& codes) {
    if (inBytes_ && std::all_of(codes.begin(), codes.end(), [](std::uint32_t c) { return c <= UINT8_MAX; })) {
      const std::size_t first = bytes_.size();
      bytes_.growUninitialized(codes.size());
      std::transform(codes.begin(), codes.end(), bytes_.data() + first,
                     [](std::uint32_t code) { return static_cast<std::uint8_t>(code); });
      codes = CodeVector();
    } else {
      widen();
      takeOrAppend(codes_, codes);
    }
    ++version_;
  }

  // Makes room for n rows in all, for a stage that knows how many it appends.
  void reserve(std::size_t n) {
    if (names_ != nullptr) {
      withCodes([n](auto& codes) { codes.reserve(n); });
    } else if (lines_.empty() && namesOf_.empty() && packed_.empty()) {
      rows_.reserve(n);
    }
  }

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

  // Calls f with the column that holds the numbers of numbered names.
  template <class F>
  void withCodes(F f) {
    if (inBytes_) {
      f(bytes_);
    } else {
      f(codes_);
    }
  }
  std::size_t codeCount() const { return inBytes_ ? bytes_.size() : codes_.size(); }
  std::uint32_t codeAt(std::size_t r) const { return inBytes_ ? bytes_[r] : codes_[r]; }
  void pushCode(std::uint32_t code) {
    if (code > UINT8_MAX) widen();
    if (inBytes_) {
      bytes_.push_back(static_cast<std::uint8_t>(code));
    } else {
      codes_.push_back(code);
    }
  }
  void setCode(std::size_t r, std::uint32_t code) {
    if (code > UINT8_MAX) widen();
    if (inBytes_) {
      bytes_[r] = static_cast<std::uint8_t>(code);
    } else {
      codes_[r] = code;
    }
  }
  // Numbers kept in bytes become 4 bytes each, for good.
  void widen() const {
    if (!inBytes_) return;
    inBytes_ = false;
    CodeVector wide;
    wide.reserve(bytes_.size());
    for (const std::uint8_t code : bytes_) wide.push_back(code);
    codes_.swap(wide);
    bytes_ = PageVector<std::uint8_t>();
  }

  // The number of text, copied into the arena first when it is new.
  std::uint32_t codeOf(std::string_view text) {
    const std::uint32_t known = names_->find(text);
    return known != NameIds::kNone ? known : names_->intern(arena_->store(text));
  }

  // Views given to a table of numbers would be lost: refused.
  void notNumbered() const {
    if (names_ != nullptr) throw std::logic_error("a table of numbered names takes no views in bulk");
  }

  // About the room a run takes in a NumberRuns.
  static constexpr std::size_t kRoomOfARun = 24;

  // Numbers of names packed as runs become a column of numbers again.
  void unpack() const {
    if (packed_.empty()) return;
    packed_.appendTo(namesOf_);
    packed_ = NumberRuns();
  }

  // Turns LineRows or numbers of names into views, before a change that
  // they cannot make.
  void viewsOnly() {
    unpack();
    if (!namesOf_.empty()) {
      RowVector views;
      views.reserve(namesOf_.size());
      for (const std::uint32_t id : namesOf_) views.push_back(owner_->name(id));
      rows_.swap(views);
      namesOf_ = {};
      owner_ = nullptr;
      return;
    }
    if (lines_.empty()) return;
    RowVector views;
    views.reserve(lines_.size());
    for (std::size_t r = 0; r < lines_.size(); ++r) views.push_back(lines_[r]);
    rows_.swap(views);
    lines_.clear();
  }

  template <class Rows, class RowPredicate>
  static void keepRows(Rows& rows, RowPredicate& keep) {
    std::size_t out = 0;
    // Each row is copied down whether kept or not (onto one already read):
    // which rows stay is often as good as random, and a branch on it would
    // be mispredicted at every other row. Through a plain pointer: rows of
    // bytes may alias the column's own start and size.
    auto* const data = rows.data();
    const std::size_t count = rows.size();
    for (std::size_t r = 0; r < count; ++r) {
      const bool kept = keep(r);
      data[out] = data[r];
      out += kept ? 1 : 0;
    }
    keepFirst(rows, out);
  }

  template <class Rows>
  static void compact(Rows& rows, std::span<const std::size_t> kept) {
    for (std::size_t i = 0; i < kept.size(); ++i) rows[i] = rows[kept[i]];
    keepFirst(rows, kept.size());
  }

  template <class Rows>
  static void keepFirst(Rows& rows, std::size_t count) {
    rows.truncate(count);
    // After recognition List1 keeps a small part of its rows: give back the
    // rest. Room that goes back without a copy goes whatever is kept (the
    // statistics take a part of millions of records from the kill table).
    if (rows.capacity() > 4096 && count < rows.capacity() / 4) {
      rows.shrinkToFit();
    } else {
      rows.releaseUnused();
    }
  }

  template <class Rows>
  static void takeOrAppend(Rows& rows, Rows& more) {
    if (rows.empty()) {
      rows.swap(more);
    } else {
      rows.append(more.data(), more.size());
    }
    more.clear();
  }

  TextArena* arena_;
  NameIds* names_ = nullptr;
  RowVector rows_;   // without names_
  LineRows lines_;   // without names_, while rows_ is empty
  // With names_: the numbers in bytes_ while inBytes_, else in codes_;
  // mutable: codes() widens them.
  bool bytesWhileTheyFit_ = false;
  mutable CodeVector codes_;
  mutable PageVector<std::uint8_t> bytes_;
  mutable bool inBytes_ = false;
  // Without names_, while rows_ and lines_ are empty; mutable: numbersIn()
  // unpacks packed_ into namesOf_ (only one of the two holds the numbers).
  mutable CodeVector namesOf_;
  mutable NumberRuns packed_;
  const NameIds* owner_ = nullptr;  // the NameIds of namesOf_'s numbers
  std::uint64_t version_ = 0;
  std::uint64_t rewrites_ = 0;
};

}  // namespace korvex
