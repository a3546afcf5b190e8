/*
 * Simulates matches by drawing weighted events and turning each into log lines. write() loops over
 * matches, playEvent() picks an event, and the event methods choose players by index into players_
 * and send text through line(), which alone checks the size limit. Each player's index sits in
 * exactly one list of their own team, active_ or waiting_, and only join() and leave() move it
 * after construction. Each choice comes from the one random_, so adding, dropping or reordering a
 * draw changes the whole log that follows for a given seed.
 */
#include "genlog/game_log.h"

#include "genlog/messages.h"
#include "genlog/player_names.h"

namespace genlog {
namespace {

// An enumerator's value is its index in kEventWeights, so both must keep the same order.
enum Event : std::size_t {
  Kill, Suicide, FlagDeed, FlagChatter, FlagHome, SentryKill, Chat, OddEvent, Churn,
  ServerNotice, kEventCount
};
// How often each kind of line turns up in a match, per hundred.
const std::vector<unsigned> kEventWeights = {50, 5, 9, 3, 1, 3, 16, 6, 1, 1};
static_assert(kEventCount == 10);

template <class Array>
std::vector<unsigned> weightsOf(const Array& messages) {
  std::vector<unsigned> weights;
  for (const auto& m : messages) weights.push_back(m.weight);
  return weights;
}

// Excluded rows get weight 0 instead of being left out, so a picked index still fits kSuicides.
std::vector<unsigned> suicideWeights(Speaker excluded) {
  std::vector<unsigned> weights;
  for (const SuicideMessage& s : kSuicides) weights.push_back(s.speaker == excluded ? 0 : s.weight);
  return weights;
}

template <class Array>
std::string_view any(const Array& texts, Random& random) {
  return texts[random.below(texts.size())];
}

// Fills the gap with the last element, so the order of the list is not kept. It must return at
// once, because pop_back ends the validity of the loop's end iterator. A player not in the list
// changes nothing.
void takeOut(std::vector<std::size_t>& from, std::size_t player) {
  for (std::size_t& p : from) {
    if (p == player) {
      p = from.back();
      from.pop_back();
      return;
    }
  }
}

}  // namespace

GameLog::GameLog(const GameOptions& options, LineWriter& out)
    : options_(options),
      out_(out),
      random_(options.seed),
      events_(kEventWeights),
      obituaries_(weightsOf(kObituaries)),
      suicides_{WeightedChoice(suicideWeights(Speaker::Her)),
                WeightedChoice(suicideWeights(Speaker::Him))},
      deeds_(weightsOf(kFlagDeeds)),
      chatter_(weightsOf(kFlagChatter)) {
  const auto names = makePlayerNames(options.players, random_, forbiddenInNames());
  // Even indices play Red and odd ones Blue: five players give three Red and two Blue. Everyone
  // starts out waiting.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Team team = i % 2 == 0 ? Red : Blue;
    players_.push_back({names[i], colourName(names[i], random_), team, random_.percent(15)});
    waiting_[team].push_back(i);
  }
}

void GameLog::line(std::initializer_list<std::string_view> pieces) {
  // Checking before each line, not each event, makes the line count exact. An event under way when
  // the limit is reached still updates its state but writes nothing more.
  if (full()) return;
  for (std::string_view piece : pieces) out_ << piece;
  out_.endLine();
}

void GameLog::write() {
  bool first = true;
  while (!full()) {
    // A match is closed only when another follows, so the log may break off in mid-match.
    if (!first) endMatch();
    first = false;
    startMatch();
    for (std::size_t events = 800 + random_.below(3200); events > 0 && !full(); --events) {
      playEvent();
    }
  }
}

void GameLog::startMatch() {
  const std::string_view map = any(kMaps, random_);
  line({"----------------------------------------"});
  line({"Changing map to ", map});
  line({"Map: ", map});
  for (const auto& team : active_) {
    for (std::size_t p : team) line({players_[p].shown, " entered the game"});
  }
  // The target is 16 to 32 seats, or all players if there are fewer, so someone is still waiting
  // whenever a seat is open. Players who stayed on are never removed, even if they exceed the
  // target.
  const std::size_t seats = std::min(players_.size(), 16 + random_.below(17));
  while (active_[Red].size() + active_[Blue].size() < seats) {
    // The smaller team gets the next seat, Red on a tie. Starting from empty teams, the first two
    // seats go to Red and Blue, so neither side is left without a player.
    Team team = active_[Red].size() <= active_[Blue].size() ? Red : Blue;
    if (waiting_[team].empty()) team = other(team);
    join(waiting_[team][random_.below(waiting_[team].size())], true);
  }
  line({"Match begins!"});
  score_ = {0, 0};
}

void GameLog::endMatch() {
  line({random_.percent(70) ? "Timelimit hit." : "Capturelimit hit."});
  const std::string red = std::to_string(score_[Red]);
  const std::string blue = std::to_string(score_[Blue]);
  line({"Final score RED ", red, "  BLUE ", blue});
  for (auto& team : active_) {
    // Iterates over a copy because leave() edits the team's own list. The size test keeps at least
    // one player on each side.
    const std::vector<std::size_t> present = team;
    for (std::size_t p : present) {
      if (team.size() > 1 && random_.percent(15)) leave(p);
    }
  }
}

void GameLog::playEvent() {
  switch (static_cast<Event>(events_.pick(random_))) {
    case Kill: kill(); break;
    case Suicide: suicide(); break;
    case FlagDeed: flagDeed(); break;
    case FlagChatter: flagChatter(); break;
    case FlagHome:
      line({"The ", teamWord(static_cast<Team>(random_.below(2))), " flag has returned."});
      break;
    case SentryKill: sentryKill(); break;
    case Chat: chat(); break;
    case OddEvent: oddEvent(); break;
    case Churn: churn(); break;
    case ServerNotice: serverNotice(); break;
    case kEventCount: break;
  }
}

void GameLog::kill() {
  const std::size_t who = anyActive();
  const Player& killer = players_[who];
  const Player& victim = players_[victimFor(who)];
  const Obituary& o = kObituaries[obituaries_.pick(random_)];
  if (o.weapon.empty()) {
    // The phrase carries its own spaces: the pieces give "A was railed by B" without a weapon and
    // "A ate B's Rocket" with one.
    line({victim.shown, o.phrase, killer.shown});
  } else {
    line({victim.shown, o.phrase, killer.shown, "'s", o.weapon});
  }
}

void GameLog::suicide() {
  const Player& p = players_[anyActive()];
  // The flag serves as the index: false picks the table for him, true the one for her.
  line({p.shown, kSuicides[suicides_[p.female].pick(random_)].phrase});
}

void GameLog::flagDeed() {
  const Player& p = players_[anyActive()];
  const FlagMessage& m = kFlagDeeds[deeds_.pick(random_)];
  line({p.shown, m.before, teamWord(m.ownTeam ? p.team : other(p.team)), m.after});
  // The capture is recognised by its text, so this literal must match the row in kFlagDeeds or no
  // score would be counted. Flags are not tracked: a capture needs no earlier "got the" line.
  if (m.before == " captured the ") {
    ++score_[p.team];
    const std::string red = std::to_string(score_[Red]);
    const std::string blue = std::to_string(score_[Blue]);
    line({teamWord(p.team), " scores! RED ", red, "  BLUE ", blue});
  }
}

void GameLog::flagChatter() {
  const Player& p = players_[anyActive()];
  const FlagMessage& m = kFlagChatter[chatter_.pick(random_)];
  line({p.shown, m.before, teamWord(m.ownTeam ? p.team : other(p.team)), m.after});
}

void GameLog::sentryKill() {
  const Player& owner = players_[anyActive()];
  const Player& destroyer = players_[activeOf(other(owner.team))];
  // Some servers print this message without colour codes.
  if (random_.percent(12)) {
    line({owner.name, kSentryDestroyed, destroyer.name, "."});
  } else {
    line({owner.shown, kSentryDestroyed, destroyer.shown, "."});
  }
}

void GameLog::chat() {
  const Player& p = players_[anyActive()];
  if (random_.percent(20)) {
    line({"(", p.shown, "): ", any(kChat, random_)});
  } else {
    line({p.shown, ": ", any(kChat, random_)});
  }
}

// Messages about players that the analysis has no use for.
void GameLog::oddEvent() {
  const std::size_t who = anyActive();
  const Player& p = players_[who];
  // Six outcomes share four messages, so falls and class changes come up twice as often as the
  // other two.
  switch (random_.below(6)) {
    case 0:
      line({p.shown, " was telefragged by ", players_[victimFor(who)].shown});
      break;
    case 1: case 2:
      line({p.shown, " fell out of the world"});
      break;
    case 3: case 4:
      line({p.shown, " changed class to ", any(kClasses, random_)});
      break;
    default:
      line({p.shown, " is on the ", teamWord(p.team), " team"});
      break;
  }
}

// One player drops out mid-match and another of the same team takes the
// seat (sometimes the same player, reconnecting).
void GameLog::churn() {
  const std::size_t leaving = anyActive();
  const Team team = players_[leaving].team;
  // Leaving first puts the player on the waiting list, so there is always someone to draw, if only
  // the same player.
  leave(leaving);
  join(waiting_[team][random_.below(waiting_[team].size())], random_.percent(50));
}

void GameLog::serverNotice() { line({any(kServerNotices, random_)}); }

// The player must be waiting; takeOut would otherwise do nothing and the index would end up in
// active_ twice.
void GameLog::join(std::size_t player, bool announceTeam) {
  const Player& p = players_[player];
  takeOut(waiting_[p.team], player);
  active_[p.team].push_back(player);
  line({p.shown, " connected"});
  line({p.shown, " entered the game"});
  if (announceTeam) line({p.shown, " joined the ", teamWord(p.team), " team"});
}

void GameLog::leave(std::size_t player) {
  const Player& p = players_[player];
  takeOut(active_[p.team], player);
  waiting_[p.team].push_back(player);
  line({p.shown, " disconnected"});
}

std::size_t GameLog::anyActive() {
  // One draw covers both teams, Red first: with 3 Red and 2 Blue, n = 4 is Blue's seat 1. At least
  // one player must be active.
  const std::size_t n = random_.below(active_[Red].size() + active_[Blue].size());
  return n < active_[Red].size() ? active_[Red][n] : active_[Blue][n - active_[Red].size()];
}

std::size_t GameLog::activeOf(Team team) {
  const auto& seats = active_[team].empty() ? active_[other(team)] : active_[team];
  return seats[random_.below(seats.size())];
}

// Nearly always an enemy; now and then a team mate (friendly fire).
std::size_t GameLog::victimFor(std::size_t killer) {
  const Team team = players_[killer].team;
  if (active_[team].size() < 2 || random_.percent(93)) return activeOf(other(team));
  // Redraws until the victim is someone else; this ends only because the team has at least two
  // active players, as tested above.
  std::size_t victim = killer;
  while (victim == killer) victim = activeOf(team);
  return victim;
}

}  // namespace genlog
