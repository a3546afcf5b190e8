/*
 * Writes the given logs into a scratch folder, drives the real shell through its menu commands and
 * gathers what it produced into one CoreRun. The scripted host feeds the log paths from a queue
 * and records messages and progress as they arrive. The tables are copied from inside
 * openDocument, through a callback that has to be set before the first command runs. The written
 * files are read once the commands have returned, while the scratch folder still exists.
 */
#include "reference/core_runner.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "data/weapon_methods.h"
#include "reference/literal_form.h"
#include "shell/analysis_run.h"
#include "shell/host.h"

namespace korvex::literal {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed on scope exit.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "korvex-diff-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so afterwards the string holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
    path_ = pattern;
  }
  ~TempFolder() {
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, or while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that cannot be opened gives a marker such as "<missing chat.txt>" instead of an
// exception, so the run still yields a result to compare.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing " + path.filename().string() + ">";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The window's part, played by a script: the dialog hands out the logs in
// order, the settings name the output folder, messages and progress are kept.
class ScriptedHost : public Host {
 public:
  ScriptedHost(const fs::path& folder, std::deque<fs::path> logs)
      : folder_(folder), logs_(std::move(logs)) {}

  bool appendMode() const override { return append_; }
  void setAppendMode(bool on) override { append_ = on; }
  void setProcessCaption(std::string_view) override {}
  fs::path chooseLog(const fs::path&) override {
    // Each call uses up one log, so the queue's order is the loading order; an exhausted queue
    // answers with an empty path.
    if (logs_.empty()) return {};
    fs::path log = logs_.front();
    logs_.pop_front();
    return log;
  }
  std::string readSetting(std::string_view key) override {
    // Every other key reads as an empty string.
    return key == kSettingOutputDir ? (folder_ / "out").string() : "";
  }
  fs::path programDir() override { return folder_; }
  fs::path sideFileDir() override { return folder_ / "side"; }
  void openDocument(const fs::path& path) override {
    opened = path;
    // The path is stored first; the check matters because calling an empty std::function throws.
    if (onOpen) onOpen();
  }
  void showMessage(const Message& message) override {
    messages.push_back(message.text + (message.reason.empty() ? "" : " (" + message.reason + ")"));
  }
  void setVisible(bool) override {}
  void setMaximum(std::int64_t maximum) override {
    maximum_ = maximum;
    // Maximums and values share one list, which keeps their order relative to each other.
    progress.push_back("maximum " + std::to_string(maximum));
  }
  std::int64_t maximum() const override { return maximum_; }
  void setValue(std::int64_t value) override { progress.push_back("value " + std::to_string(value)); }

  std::vector<std::string> messages;
  std::vector<std::string> progress;
  fs::path opened;
  std::function<void()> onOpen;

 private:
  fs::path folder_;
  std::deque<fs::path> logs_;
  bool append_ = false;
  // What maximum() answers until the first setMaximum; it leaves no entry in progress.
  std::int64_t maximum_ = 1000;
};

std::vector<std::string> rowsOf(const korvex::Table& table) {
  std::vector<std::string> rows;
  for (std::size_t r = 0; r < table.count(); ++r) rows.emplace_back(table.row(r));
  return rows;
}

// The tables, lists and slots as the statistics stage left them.
void takeSnapshot(AnalysisShell& shell, RunResult& result) {
  Form1& form = shell.form();
  const korvex::Table* tables[] = {&form.List1, &form.List2, &form.List3, &form.List4, &form.List5,
                           &form.List6, &form.List7, &form.List8, &form.List9, &form.List10};
  for (std::size_t t = 0; t < result.tables.size(); ++t) result.tables[t] = rowsOf(*tables[t]);
  const auto lists = shell.lists().columns();
  for (std::size_t c = 0; c < lists.size(); ++c) {
    // Rows and slots are appended, not replaced, so a second snapshot into the same result would
    // double them.
    for (std::size_t r = 0; r < lists[c]->count(); ++r) result.statisticsLists[c].emplace_back(lists[c]->row(r));
  }
  const PlayerSlots& s = form.slots;
  // One slot per row of both team tables: 3 rows in List8 and 2 in List9 give slots 0 to 4.
  const std::size_t players = form.List8.count() + form.List9.count();
  for (std::size_t slot = 0; slot < players && slot < s.size(); ++slot) {
    TallyCounts t;
    t.name = s.strName[slot];
    t.counts = {s.intFrags[slot],       s.intDeaths[slot],      s.intSuicides[slot],
                s.intFlagGrabs[slot],   s.intFCDefends[slot],   s.intFlagCaptures[slot],
                s.intFlagDefends[slot], s.intBaseDefends[slot], s.intFCKills[slot],
                s.intSentKill[slot]};
    for (std::size_t m = 0; m < kTallyCount; ++m) {
      const auto index = weaponIndex(kTallyMethods[m]);
      // -1 marks a method without a weapon index, distinct from a count of 0.
      t.weaponKills[m] = index ? s.intWeaponKills(*index, slot) : -1;
    }
    result.slots.push_back(t);
  }
}

}  // namespace

CoreRun runCore(const std::vector<std::string>& logs) {
  TempFolder folder;
  fs::create_directories(folder.path() / "logs");
  // "side" and "out" must match the names ScriptedHost hands out.
  fs::create_directories(folder.path() / "side");
  fs::create_directories(folder.path() / "out");
  std::deque<fs::path> paths;
  for (std::size_t n = 0; n < logs.size(); ++n) {
    paths.push_back(folder.path() / "logs" / ("log" + std::to_string(n) + ".log"));
    writeBytes(paths.back(), logs[n]);
  }

  // Destruction runs in reverse, so the shell goes before its host, and the folder last.
  ScriptedHost host(folder.path(), paths);
  AnalysisShell shell(host);
  CoreRun run;
  host.onOpen = [&] { takeSnapshot(shell, run.result); };

  RunOutcome outcome;
  // An empty list of logs also takes the append branch and goes straight to Process.
  if (logs.size() == 1) {
    outcome = shell.mnuOpen_Click();
  } else {
    shell.mnuAppend_Click();
    for (std::size_t n = 0; n < logs.size(); ++n) {
      // A failed load does not stop the loop, and a later failure text replaces an earlier one.
      if (shell.mnuOpen_Click() != RunOutcome::Loaded) run.failure = "a log was not loaded";
    }
    outcome = shell.cmdProcess_Click();
  }
  if (outcome != RunOutcome::ReportOpened) run.failure = "the report was not opened";
  if (host.opened.empty()) run.failure = "no report was opened";

  const fs::path side = folder.path() / "side";
  run.result.logoutputTxt = readBytes(side / "logoutput.txt");
  run.result.ignoredTxt = readBytes(side / "ignored.txt");
  run.result.chatTxt = readBytes(side / "chat.txt");
  run.result.unknownTxt = readBytes(side / kUnknownFile);
  // Without an opened report the path is empty, and the marker takes the report's place.
  run.result.report = readBytes(host.opened);
  run.result.progress = host.progress;
  run.messages = host.messages;
  return run;
}

}  // namespace korvex::literal
