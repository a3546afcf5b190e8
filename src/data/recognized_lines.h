#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
// into the rows themselves (or into the rule table). The kill and flag
// records hold the numbers of their texts (killers and victims in one
// NameIds of the run, methods, flag players and labels each in another):
// each name is hashed once, while its row is still in the cache, and the
// tables take the numbers over.
//
// Threads: one thread fills a RecognizedLines; several may fill different
// ones at once.
struct RecognizedLines {
  NameIds names;                        // killers and victims, numbered in order of appearance
  NameIds methodNames;                  // methods, likewise
  CodeVector killers, victims;          // kill records, List2, List3: numbers in names
  CodeVector methods;                   // List4: numbers in methodNames
  NameIds flagPlayerNames;              // flag events' players, numbered in order of appearance
  NameIds flagLabelNames;               // their labels, likewise
  CodeVector flagPlayers, flagLabels;   // flag events, List5, List6: numbers in those
  RowVector sentries;                   // sentry kills, List10
  PageVector<std::uint8_t> recognised;  // by row of the run: 1 when a rule matched

  std::size_t rows() const { return recognised.size(); }

  // Adds a kill record. Its killer and victim are numbered a few records
  // later, many names at once (with millions of distinct names, the misses
  // of the cache then overlap): killers and victims are complete after
  // settle().
  void addKill(std::string_view killer, std::string_view victim, std::string_view method) {
    note(killer);
    note(victim);
    methods.push_back(methodCache_.intern(methodNames, method));
    if (pendingNames_ == pending_.size()) settle();
  }
  // Numbers the names of the kill records added since the last call.
  void settle();

  // How far the walk that adds the records has come: `walked` of its
  // `total` (bytes of the log, or rows). While new names keep coming, the
  // kill names' table makes room for those still to come at the rate seen.
  void walked(std::uint64_t walked, std::uint64_t total) {
    walked_ = walked;
    total_ = total;
  }

  // Adds a flag event.
  void addFlag(std::string_view player, std::string_view label) {
    flagPlayers.push_back(flagPlayerNames.intern(player));
    flagLabels.push_back(labelCache_.intern(flagLabelNames, label));
  }

  // Of a settled run.
  std::string_view killer(std::size_t k) const { return names.name(killers[k]); }
  std::string_view victim(std::size_t k) const { return names.name(victims[k]); }
  std::string_view method(std::size_t k) const { return methodNames.name(methods[k]); }

  // Settles the run and gives back the room the columns do not use, for
  // records that wait.
  void shrinkToFit();
  // Frees the look-up slots of the run's name tables (see
  // NameIds::releaseLookup), for a run whose names will only be read.
  void releaseLookups() {
    for (NameIds* table : {&names, &methodNames, &flagPlayerNames, &flagLabelNames}) table->releaseLookup();
  }

 private:
  static constexpr std::size_t kPending = 256;

  // A name waits with its number when it is one of the names seen lately
  // (most are, in a game's log), else with kNone.
  void note(std::string_view name) {
    pending_[pendingNames_] = name;
    const RecentName& recent = recent_[markOf(name)];
    pendingIds_[pendingNames_++] = NameIds::sameText(recent.name, name) ? recent.id : NameIds::kNone;
  }
  // A few bits from the ends of a name and its length: where it is looked
  // for among the recent names. A name that misses is merely numbered by
  // the name table, so this needs no key. Four bytes from each end, which
  // overlap in a short name: names of four bytes and more, nearly all of
  // them, take one way, whatever their length.
  static std::size_t markOf(std::string_view name) {
    const char* p = name.data();
    const std::size_t n = name.size();
    std::uint64_t w = n;
    if (n >= 4) [[likely]] {
      std::uint32_t first, last;
      std::memcpy(&first, p, 4);
      std::memcpy(&last, p + n - 4, 4);
      w ^= std::uint64_t{first} << 8 ^ std::uint64_t{last} << 37;
    } else if (n > 0) {
      w ^= std::uint64_t{static_cast<unsigned char>(p[0])} << 8 ^
           std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 16 ^
           std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 24;
    }
    return static_cast<std::size_t>((w * 0x9E3779B97F4A7C15ULL) >> (64 - kRecentBits));
  }

  static constexpr int kRecentBits = 10;

  // Before `coming` names are numbered that the kill names' table may lack
  // room for.
  void makeRoomForNames(std::size_t coming);

  TextAddressCache methodCache_;  // method texts are the rules' own
  TextAddressCache labelCache_;   // and so are labels
  std::array<std::string_view, kPending> pending_;  // killer, victim, killer, ...
  std::array<std::uint32_t, kPending> pendingIds_;
  std::size_t pendingNames_ = 0;
  // A name seen lately, with its number; its text is compared where it
  // stands, not read through the name table.
  struct RecentName {
    std::string_view name;
    std::uint32_t id = NameIds::kNone;  // (kNone with a name no text equals)
  };
  std::array<RecentName, std::size_t{1} << kRecentBits> recent_{};  // by mark
  std::uint64_t walked_ = 0, total_ = 0;  // see walked()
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
  // Whether any runs wait to be handed over.
  bool holdsRuns() const { return !runs_.empty(); }

  // Forgets every run: describes the table as it is now, which must be empty.
  void reset(const Table& list1);

 private:
  std::vector<RecognizedLines> runs_;
  std::optional<std::uint64_t> version_ = 0;  // a new, empty table is covered
};

}  // namespace korvex
