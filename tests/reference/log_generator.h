#pragma once
// Random console logs for the differential test: tricky player names, every
// kind of message in its variants, malformed lines, colour codes, mixed line
// breaks and kill chains that need several team passes. Seeded, so a failing
// seed can be replayed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvex::literal {

// Which teams the flag events can place players on. With one team only,
// the logs have no kills between players either (suicides instead), so the
// other team stays empty.
enum class Teams { Both, BlueOnly, RedOnly };

struct LogShape {
  std::size_t players = 12;       // size of the name pool
  std::size_t lines = 80;         // message lines per log (chains add some)
  std::size_t logs = 1;           // more than one: analysed in append mode
  bool numberedPlayers = false;   // add distinct "PlNNN" players to reach the pool size
  // Names made to be hard for the flag credits: runs of one letter inside
  // each other, many names behind one prefix, and flag events whose player
  // text holds several names at once.
  bool hostileNames = false;
  Teams teams = Teams::Both;
};

class LogGenerator {
 public:
  explicit LogGenerator(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

  std::vector<std::string> logs(const LogShape& shape);

 private:
  std::uint64_t next();
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
  bool chance(unsigned percent) { return below(100) < percent; }
  template <class T>
  const T& pickFrom(const std::vector<T>& items) { return items[below(items.size())]; }

  void buildPool(const LogShape& shape);
  std::string randomName();
  std::string decorated(const std::string& name);
  std::string anyName() { return decorated(pickFrom(pool_)); }
  // Now and then a colour code somewhere inside a rule's text.
  std::string codedInside(std::string text);

  std::string messageLine();
  std::string killLine();
  std::string sentryLine();
  std::string flagLine();
  std::string suicideLine();
  std::string chatOrNoticeLine();
  std::string oddLine();
  std::vector<std::string> killChain();
  std::string lineBreak();
  std::string log(const LogShape& shape);

  bool placesOnAllowedTeam(std::size_t rule) const;
  std::string flagPlayer();

  std::uint64_t state_;
  Teams teams_ = Teams::Both;
  bool hostile_ = false;
  std::vector<std::string> pool_;
  int breakStyle_ = 0;
  std::size_t chainCounter_ = 0;
};

}  // namespace korvex::literal
