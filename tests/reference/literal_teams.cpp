// The roster and the team placement as plain loops: duplicate tests by
// scanning the roster, GetFlagInfo scanning the whole flag-event table per
// call, and subCheckTeam with its counts taken at the start of the pass.
#include "reference/literal_form.h"

namespace korvex::literal {
namespace {

bool inRows(const Table& table, std::size_t rowCount, const std::string& name) {
  for (std::size_t r = 0; r < rowCount; ++r) {
    if (table.row(r) == name) return true;
  }
  return false;
}

void addNewNames(LiteralForm& form, const Table& column) {
  const std::size_t n = column.count();
  for (std::size_t r = 0; r < n; ++r) {
    const std::string& name = column.row(r);
    if (name == "Himself") continue;
    // List7 is counted afresh for each name, so a name added earlier in this loop is found too.
    if (inRows(form.List7, form.List7.count(), name)) continue;
    form.List7.append(name);
  }
}

}  // namespace

void GetIndividualPlayers(LiteralForm& form) {
  addNewNames(form, form.List2);
  addNewNames(form, form.List3);
  std::size_t r = 0;
  while (r < form.List7.count()) {
    // The exact test in addNewNames lets names such as Himselfish through; this search inside the
    // text drops them as well.
    if (contains(form.List7.row(r), "Himself")) {
      form.List7.remove(r);
    } else {
      ++r;
    }
  }
}

Count GetFlagInfo(LiteralForm& form, const std::string& clnMember, const std::string& strMethod,
                  std::size_t intBegin) {
  const std::size_t n = form.List5.count();
  Count count = 0;
  for (std::size_t r = 0; r < n; ++r) {
    const std::string& player = form.List5.row(r);
    const std::string& label = form.List6.row(r);
    // Both tests look inside the text, so events of Bobby also count for Bob.
    if (!(contains(label, strMethod) && contains(player, clnMember))) continue;
    ++count;
    form.slots.ensure(intBegin + 1);
    // Each matching event overwrites the team, so the last one decides.
    if (contains(label, "Red")) form.slots.strTeam[intBegin] = "Red";
    if (contains(label, "Blue")) form.slots.strTeam[intBegin] = "Blue";
  }
  return count;
}

void SplitByColor(LiteralForm& form) {
  for (std::string& team : form.slots.strTeam) team = "";
  const std::size_t players = form.List7.count();
  form.slots.ensure(players);
  for (std::size_t i = 0; i < players; ++i) {
    form.slots.strName[i] = form.List7.row(i);
    // The counts are thrown away; the calls are made for the team they set. As later calls
    // overwrite earlier ones, the order of the kinds matters: a Flag Defense (Blue) and a Flag
    // Capture (Red) make the player Red.
    for (const char* kind : {"Flag Defense", "Base Defense", "FC Frag", "FC Defense", "Flag Grab",
                             "Flag Capture"}) {
      GetFlagInfo(form, form.slots.strName[i], kind, i);
    }
  }
  for (std::size_t i = 0; i < players; ++i) {
    if (form.slots.strTeam[i] == "Blue") form.List8.append(form.slots.strName[i]);
    if (form.slots.strTeam[i] == "Red") form.List9.append(form.slots.strName[i]);
  }
}

// Places a player opposite the other party of a kill. The row counts taken at the start hide names
// appended during this pass, so a player reachable only through a newly placed one has to wait for
// another pass.
void subCheckTeam(LiteralForm& form) {
  const std::size_t players = form.List7.count();
  const std::size_t blue = form.List8.count();
  const std::size_t red = form.List9.count();
  auto inBlue = [&](const std::string& name) { return inRows(form.List8, blue, name); };
  auto inRed = [&](const std::string& name) { return inRows(form.List9, red, name); };

  for (std::size_t i = 0; i < players; ++i) {
    const std::string name = form.List7.row(i);
    if (inBlue(name) || inRed(name)) continue;
    const std::size_t records = form.List2.count();
    bool stop = false;
    // The first usable record that names the player ends the search, even if the other party has
    // no team yet and nothing is appended.
    for (std::size_t k = 0; k < records && !stop; ++k) {
      const std::string& killer = form.List2.row(k);
      const std::string& victim = form.List3.row(k);
      if (killer == name) {
        stop = true;
        if (inBlue(victim)) form.List9.append(name);
      }
      if (killer == name) {
        stop = true;
        if (inRed(victim)) form.List8.append(name);
      }
      // A record with Himself as killer says nothing about the victim's team, so the search goes
      // on past it.
      if (victim == name && killer != "Himself") {
        stop = true;
        if (inBlue(killer)) form.List9.append(name);
      }
      if (victim == name && killer != "Himself") {
        stop = true;
        if (inRed(killer)) form.List8.append(name);
      }
    }
  }
}

}  // namespace korvex::literal
