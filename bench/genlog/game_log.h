#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "genlog/line_writer.h"
#include "genlog/random.h"

namespace genlog {

struct GameOptions {
  unsigned long long lines = 100000;
  unsigned long long bytes = 0;  // when not 0: stop at the first line break at or past this size
  std::size_t players = 64;
  std::uint64_t seed = 1;
};

// Writes a console log of one server's evening: map after map of capture
// the flag between RED and BLUE. Every player keeps one team all evening
// and mostly kills the other team, so an analysis can tell the teams apart.
// Players come and go between and during matches. Stops after exactly
// options.lines lines, or at options.bytes bytes when that is given.
class GameLog {
 public:
  GameLog(const GameOptions& options, LineWriter& out);
  void write();

 private:
  enum Team : std::size_t { Red = 0, Blue = 1 };
  struct Player {
    std::string name;   // as the analysis sees it
    std::string shown;  // with colour codes, ending in "^7"
    Team team;
    bool female;
  };

  bool full() const {
    return options_.bytes > 0 ? out_.bytes() >= options_.bytes : out_.lines() >= options_.lines;
  }
  void line(std::initializer_list<std::string_view> pieces);

  void startMatch();
  void endMatch();
  void playEvent();
  void kill();
  void suicide();
  void flagDeed();
  void flagChatter();
  void sentryKill();
  void chat();
  void oddEvent();
  void churn();
  void serverNotice();

  void join(std::size_t player, bool announceTeam);
  void leave(std::size_t player);
  std::size_t anyActive();
  std::size_t activeOf(Team team);
  std::size_t victimFor(std::size_t killer);
  static std::string_view teamWord(Team team) { return team == Red ? "RED" : "BLUE"; }
  static Team other(Team team) { return team == Red ? Blue : Red; }

  GameOptions options_;
  LineWriter& out_;
  Random random_;
  std::vector<Player> players_;
  std::array<std::vector<std::size_t>, 2> active_;
  std::array<std::vector<std::size_t>, 2> waiting_;
  std::array<unsigned, 2> score_{};
  WeightedChoice events_;
  WeightedChoice obituaries_;
  std::array<WeightedChoice, 2> suicides_;  // for him, for her
  WeightedChoice deeds_;
  WeightedChoice chatter_;
};

}  // namespace genlog
