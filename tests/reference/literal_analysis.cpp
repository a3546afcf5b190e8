/*
 * Runs the plain analysis from log texts to a RunResult that can be compared field by field. Each
 * call fills a fresh form through LoadFile, takes it through a fixed sequence of stages that share
 * its tables and slots, and copies the outcome out. One log and several logs differ in append mode
 * and in the number of team passes.
 */
#include "reference/literal_analysis.h"

#include "reference/literal_form.h"

namespace korvex::literal {
namespace {

void analysisSequence(LiteralForm& form, int teamPasses) {
  form.setProgressValue(10);
  KillCheck(form);
  GetIndividualPlayers(form);
  form.setProgressValue(20);
  SplitByColor(form);
  // One pass may place players that the next pass builds on: in the tests' kill chain, Dddd is
  // placed with three passes but not with two.
  for (int pass = 0; pass < teamPasses; ++pass) subCheckTeam(form);
  form.setProgressValue(30);
  GetIndivStats(form);
  form.setProgressValue(form.progressMaximum);
  subOpenHtml(form);
}

RunResult snapshot(LiteralForm& form) {
  RunResult result;
  result.logoutputTxt = form.logoutputTxt.bytes;
  result.ignoredTxt = form.ignoredTxt.bytes;
  result.chatTxt = form.chatTxt.bytes;
  result.unknownTxt = form.unknownTxt.bytes;
  result.report = form.report.bytes;
  const Table* tables[] = {&form.List1, &form.List2, &form.List3, &form.List4, &form.List5,
                           &form.List6, &form.List7, &form.List8, &form.List9, &form.List10};
  for (std::size_t t = 0; t < result.tables.size(); ++t) result.tables[t] = tables[t]->rows();
  const auto lists = form.lists.all();
  for (std::size_t c = 0; c < kStatisticsListCount; ++c) result.statisticsLists[c] = lists[c]->rows();
  const Slots& s = form.slots;
  for (std::size_t slot = 0; slot < form.List8.count() + form.List9.count(); ++slot) {
    TallyCounts t;
    t.name = s.strName[slot];
    t.counts = {s.intFrags[slot],       s.intDeaths[slot],      s.intSuicides[slot],
                s.intFlagGrabs[slot],   s.intFCDefends[slot],   s.intFlagCaptures[slot],
                s.intFlagDefends[slot], s.intBaseDefends[slot], s.intFCKills[slot],
                s.intSentKill[slot]};
    for (std::size_t m = 0; m < kTallyCount; ++m) t.weaponKills[m] = s.intWeaponKills[m][slot];
    result.slots.push_back(t);
  }
  result.progress = form.progressTrace;
  return result;
}

}  // namespace

RunResult analyseLogs(const std::vector<std::string>& logs) {
  LiteralForm form;
  if (logs.size() == 1) {
    LoadFile(form, logs.front());
    analysisSequence(form, 3);
    return snapshot(form);
  }
  // LoadFile leaves the tables alone in append mode, so rows of successive logs pile up in List1.
  form.ClearLists();  // Tools > Append
  form.appendMode = true;
  for (const std::string& log : logs) LoadFile(form, log);
  analysisSequence(form, 2);
  // The copy must come before ClearLists, which empties the tables it reads.
  RunResult result = snapshot(form);
  form.ClearLists();
  return result;
}

}  // namespace korvex::literal
