#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "data/name_ids.h"
#include "data/row_vector.h"
#include "data/table.h"

namespace korvex {

// What the rules found in a run of consecutive rows of List1, kept aside
// until the recognition stage moves it into the tables: the records in line
// order, and for every row whether a rule matched it. The texts are views
// into the rows themselves (or into the rule table). The kill records hold
// the numbers of their names, killers and victims in one NameIds of the
// run, methods in another: each name is hashed once, while its row is still
// in the cache, and the tables take the numbers over.
//
// Threads: one thread fills a RecognizedLines; several may fill different
// ones at once.
struct RecognizedLines {
  NameIds names;                        // killers and victims, numbered in order of appearance
  NameIds methodNames;                  // methods, likewise
  CodeVector killers, victims;          // kill records, List2, List3: numbers in names
  CodeVector methods;                   // List4: numbers in methodNames
  RowVector flagPlayers, flagLabels;    // flag events, List5, List6
  RowVector sentries;                   // sentry kills, List10
  std::vector<std::uint8_t> recognised; // by row of the run: 1 when a rule matched

  std::size_t rows() const { return recognised.size(); }

  // Adds a kill record: killer, victim and method number in that order.
  void addKill(std::string_view killer, std::string_view victim, std::string_view method) {
    killers.push_back(names.intern(killer));
    victims.push_back(names.intern(victim));
    methods.push_back(methodCache_.intern(methodNames, method));
  }
  std::string_view killer(std::size_t k) const { return names.name(killers[k]); }
  std::string_view victim(std::size_t k) const { return names.name(victims[k]); }
  std::string_view method(std::size_t k) const { return methodNames.name(methods[k]); }

  // Gives back the room the columns do not use, for records that wait.
  void shrinkToFit();

 private:
  TextAddressCache methodCache_;  // method texts are the rules' own
};

// Tries the rules on rows one at a time, adding what it finds to a run:
// lets the loader recognise each line while it is still in the cache.
//
// Threads: one object per thread.
class RowRecognizer {
 public:
  virtual ~RowRecognizer() = default;
  // Whether a rule matched the row; its record, if any, is added to `into`.
  virtual bool recognise(std::string_view row, RecognizedLines& into) = 0;
};

// Makes a RowRecognizer; may be called from several threads at once.
using RowRecognizerFactory = std::function<std::unique_ptr<RowRecognizer>()>;

// The rows of List1 recognised ahead of the recognition stage (while they
// were being loaded), run after run from row 0. Describes List1 only while
// the table is as the loads left it: any other change makes it stale.
class RecognizedAhead {
 public:
  // Whether the runs describe every row of the table as it is now.
  bool covers(const Table& list1) const { return version_ && *version_ == list1.version(); }

  // Appends the runs of rows just added to the table; they count only when
  // the earlier runs covered the table before them.
  void extend(const Table& list1, std::uint64_t versionBefore, std::vector<RecognizedLines> runs);

  // Hands the runs over; afterwards nothing is covered.
  std::vector<RecognizedLines> take();

  // Forgets every run: describes the table as it is now, which must be empty.
  void reset(const Table& list1);

 private:
  std::vector<RecognizedLines> runs_;
  std::optional<std::uint64_t> version_ = 0;  // a new, empty table is covered
};

}  // namespace korvex
