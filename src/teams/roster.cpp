#include "teams/roster.h"

#include <vector>

#include "recognition/rules.h"

namespace korvex {

void GetIndividualPlayers(Form1& form) {
  const KillIndex& index = form.killIndex();
  std::vector<bool> onRoster(index.names().size(), false);
  // Looking up the rows there are also lets every row appended below keep
  // its number, so team placement looks up none of them again.
  for (const std::uint32_t id : form.nameIdsOf(form.List7)) {
    if (id != NameIds::kNone) onRoster[id] = true;
  }
  const bool hadRows = form.List7.count() > 0;
  form.List7.reserve(form.List7.count() + index.names().size());
  // Killers first, then victims, each name at its first appearance. A name
  // that holds "Himself" would be removed with the rows after it kept in
  // order, so it is not appended at all.
  for (const std::vector<std::uint32_t>* column : {&index.killer, &index.victim}) {
    for (const std::uint32_t id : *column) {
      if (onRoster[id]) continue;
      const std::string_view name = index.names().name(id);
      if (name == kSuicideKiller) continue;
      onRoster[id] = true;
      if (name.find(kSuicideKiller) == std::string_view::npos) form.appendName(form.List7, name, id);
    }
  }
  // Rows from before may hold it too.
  if (hadRows) {
    form.List7.keepIf([&](std::size_t r) {
      return form.List7.row(r).find(kSuicideKiller) == std::string_view::npos;
    });
  }
}

}  // namespace korvex
