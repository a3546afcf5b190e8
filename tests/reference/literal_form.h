#pragma once
// The working data of the literal analysis: plain tables of text rows, the
// player slots as growable arrays and the hidden statistics lists. Every
// routine of the literal analysis works on one LiteralForm.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvex::literal {

using Count = std::int64_t;

// One working table with exactly the six table operations; remove() shifts
// every later row up by one, as the routines expect.
class Table {
 public:
  void append(const std::string& text) { rows_.push_back(text); }
  std::size_t count() const { return rows_.size(); }
  const std::string& row(std::size_t r) const { return rows_.at(r); }
  void set(std::size_t r, const std::string& text) { rows_.at(r) = text; }
  void remove(std::size_t r) { rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(r)); }
  void clear() { rows_.clear(); }
  const std::vector<std::string>& rows() const { return rows_; }

 private:
  std::vector<std::string> rows_;
};

inline constexpr std::size_t kTallyCount = 41;
inline constexpr std::size_t kStatisticsListCount = 11;

// Per-player arrays; they grow to whatever slot number a routine uses.
struct Slots {
  std::vector<std::string> strName;
  std::vector<std::string> strTeam;
  std::vector<Count> intFrags, intDeaths, intSuicides;
  std::vector<Count> intFlagGrabs, intFCDefends, intFlagCaptures, intFlagDefends,
      intBaseDefends, intFCKills, intSentKill;
  std::array<std::vector<Count>, kTallyCount> intWeaponKills;

  void ensure(std::size_t n);
  std::size_t size() const { return strName.size(); }
};

// The statistics lists, in column order: lstName first, lstSentKill last.
struct StatisticsLists {
  Table lstName, lstFrags, lstDeaths, lstSuicides, lstFlagGrabs, lstFCDefends, lstFlagCaptures,
      lstFlagDefends, lstBaseDefends, lstFCKills, lstSentKill;

  std::array<Table*, kStatisticsListCount> all() {
    return {&lstName,         &lstFrags,       &lstDeaths,      &lstSuicides,
            &lstFlagGrabs,    &lstFCDefends,   &lstFlagCaptures, &lstFlagDefends,
            &lstBaseDefends,  &lstFCKills,     &lstSentKill};
  }
  std::array<const Table*, kStatisticsListCount> all() const {
    return {&lstName,         &lstFrags,       &lstDeaths,      &lstSuicides,
            &lstFlagGrabs,    &lstFCDefends,   &lstFlagCaptures, &lstFlagDefends,
            &lstBaseDefends,  &lstFCKills,     &lstSentKill};
  }
};

// A file the run writes: its text, built line by line.
struct TextFile {
  std::string bytes;
  void rewrite() { bytes.clear(); }
  void writeLine(const std::string& line) { bytes += line + "\r\n"; }
};

struct LiteralForm {
  Table List1, List2, List3, List4, List5, List6, List7, List8, List9, List10;
  Slots slots;
  StatisticsLists lists;

  bool appendMode = false;
  Count progressMaximum = 1000;
  std::vector<std::string> progressTrace;

  TextFile logoutputTxt, ignoredTxt, chatTxt, unknownTxt, report;

  void ClearLists();
  void setProgressValue(Count value);
  void setProgressMaximum(Count maximum);
};

// Positions count from 1; 0 means "not found".
// The first occurrence of find in text that begins at position start or later.
std::size_t firstOccurrence(const std::string& text, const std::string& find,
                            std::size_t start = 1);
// Containment: an empty text is contained in every non-empty text and in no
// empty text.
bool contains(const std::string& text, const std::string& find);
// The first n characters of text (all of it when shorter).
std::string leftChars(const std::string& text, std::size_t n);
// The n characters from position start on (fewer at the end of text).
std::string midChars(const std::string& text, std::size_t start, std::size_t n);
// Everything from position start to the end.
std::string midChars(const std::string& text, std::size_t start);

// Removes the colour codes "^1" to "^0", then every remaining caret.
std::string StripColorCodes(const std::string& text);

// The stages, each a procedure over the form.
void LoadFile(LiteralForm& form, const std::string& logText);
void KillCheck(LiteralForm& form);
void GetIndividualPlayers(LiteralForm& form);
Count GetFlagInfo(LiteralForm& form, const std::string& clnMember, const std::string& strMethod,
                  std::size_t intBegin);
void SplitByColor(LiteralForm& form);
void subCheckTeam(LiteralForm& form);
void GetIndivStats(LiteralForm& form);
void OutputToHTML(LiteralForm& form, std::size_t blueCount, std::size_t redCount);
void subOpenHtml(LiteralForm& form);

// The rule routines of the recognition stage, one line and one rule at a
// time. Each returns true exactly when the line holds what its rule needs;
// then it has marked row r of List1 as done ("") and appended at most one
// record. When it returns false it has changed nothing.
void MarkLineDone(LiteralForm& form, std::size_t r);
bool AddKill(LiteralForm& form, const std::string& line, const std::string& phrase,
             const std::string& method, std::size_t r);
bool AddWeaponKill(LiteralForm& form, const std::string& line, const std::string& phrase,
                   const std::string& weapon, const std::string& method, std::size_t r);
bool AddSentryKill(LiteralForm& form, const std::string& line, const std::string& phrase,
                   std::size_t r);
bool AddFlagEvent(LiteralForm& form, const std::string& line, const std::string& phrase,
                  const std::string& label, std::size_t r);
bool AddSuicide(LiteralForm& form, const std::string& line, const std::string& phrase,
                std::size_t r);

// The counting routines of the statistics stage, by exact comparison of
// whole rows. The two Take routines remove every record they count.
Count GetKillCount(LiteralForm& form, const std::string& name);
Count GetDeathCount(LiteralForm& form, const std::string& name);
Count GetSentryKills(LiteralForm& form, const std::string& name);
Count TakeMethodDeaths(LiteralForm& form, const std::string& name, const std::string& method);
Count TakeMethodKills(LiteralForm& form, const std::string& name, const std::string& method);

// The 41 methods with a weapon tally, in tally order.
extern const std::array<const char*, kTallyCount> kTallyMethods;

}  // namespace korvex::literal
