#include "teams/roster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "io/parallel.h"
#include "recognition/rules.h"

namespace korvex {
namespace {

constexpr std::size_t kMinimumNamesPerPiece = 64 * 1024;

std::uint32_t word4(const char* at) {
  std::uint32_t word;
  std::memcpy(&word, at, 4);
  return word;
}

// Whether the name holds "Himself". Most names are short: a few compares of
// four bytes at each place answer that without a call.
bool holdsSuicideKiller(std::string_view name) {
  constexpr std::string_view killer = kSuicideKiller;
  static_assert(killer.size() >= 4);
  constexpr std::size_t kShortName = 32;
  if (name.size() < killer.size()) return false;
  if (name.size() > kShortName) return name.find(killer) != std::string_view::npos;
  const std::uint32_t head = word4(killer.data());
  const std::uint32_t tail = word4(killer.data() + killer.size() - 4);
  const char* text = name.data();
  for (std::size_t at = 0; at + killer.size() <= name.size(); ++at) {
    if (word4(text + at) == head && word4(text + at + killer.size() - 4) == tail &&
        name.substr(at, killer.size()) == killer) {
      return true;
    }
  }
  return false;
}

}  // namespace

void GetIndividualPlayers(Form1& form) {
  const KillIndex& index = form.killIndex();
  // A name that holds "Himself" would be removed with the rows after it
  // kept in order, so it is never appended: it counts as there from the
  // start. Many names are tried in pieces side by side (each is a read
  // from anywhere in the log).
  const NameIds& names = index.names();
  const std::size_t count = names.size();
  PageBackedVector<std::uint8_t> onRoster(count);
  const std::size_t pieces = pieceCount(count, kMinimumNamesPerPiece);
  forEachPiece(pieces, [&](std::size_t piece) {
    for (std::size_t id = count * piece / pieces; id < count * (piece + 1) / pieces; ++id) {
      onRoster[id] = holdsSuicideKiller(names.name(static_cast<std::uint32_t>(id)));
    }
  });
  // Looking up the rows there are also lets every row appended below keep
  // its number, so team placement looks up none of them again.
  for (const std::uint32_t id : form.nameIdsOf(form.List7)) {
    if (id != NameIds::kNone) onRoster[id] = 1;
  }
  // That was the last name looked up: the stages after this one go by the
  // numbers kept in the tables and the kill index. The slots of the kill
  // table's names, tens of megabytes with millions of names, wait until a
  // name is looked up again, and their room serves the roster's.
  form.killNames.releaseLookup();
  const bool hadRows = form.List7.count() > 0;
  // Killers first, then victims, each name at its first appearance. Once
  // every name is on the roster the rest of the records add none: with few
  // players that is within the first records.
  const std::size_t missing = static_cast<std::size_t>(std::count(onRoster.begin(), onRoster.end(), 0));
  // Written in place: the block becomes the roster's own.
  CodeVector joining;
  joining.growUninitialized(missing);
  std::size_t joined = 0;
  for (const std::span<const std::uint32_t>* column : {&index.killer, &index.victim}) {
    for (auto id = column->begin(); joined < missing && id != column->end(); ++id) {
      if (onRoster[*id]) continue;
      onRoster[*id] = 1;
      joining[joined++] = *id;
    }
  }
  joining.truncate(joined);
  form.appendNames(form.List7, std::move(joining));
  // Rows from before may hold it too.
  if (hadRows) {
    form.List7.keepIf([&](std::size_t r) {
      return form.List7.row(r).find(kSuicideKiller) == std::string_view::npos;
    });
  }
}

}  // namespace korvex
