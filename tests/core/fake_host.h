/*
 * Lets a test drive the shell's run without a window or a user. The test fills the public fields
 * first, the code under test reads and changes them through the Host interface, and the test then
 * inspects the lists, which keep the calls in order. Dialog answers are used up as they are given,
 * while settings and folders are only read.
 */
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shell/host.h"

namespace korvex::test_util {

// A host that answers the file dialog from a queue, keeps the settings in a
// map and records what the run asks of the window.
class FakeHost : public Host {
 public:
  std::deque<std::filesystem::path> dialogAnswers;  // "" plays a cancelled dialog
  // The transparent std::less<> lets find take a string_view key without building a string.
  std::map<std::string, std::string, std::less<>> settings;
  std::filesystem::path program;
  std::filesystem::path side;

  bool append = false;
  bool announceLogs = false;  // tell the shell the dialog's next answers
  std::vector<std::string> captions;
  std::vector<std::filesystem::path> dialogStarts;
  std::vector<Message> messages;
  std::vector<std::filesystem::path> opened;
  std::vector<std::int64_t> values;
  std::vector<bool> visibility;
  std::int64_t max = 1000;

  bool appendMode() const override { return append; }
  void setAppendMode(bool on) override { append = on; }
  void setProcessCaption(std::string_view caption) override { captions.emplace_back(caption); }
  std::filesystem::path chooseLog(const std::filesystem::path& initialDir) override {
    dialogStarts.push_back(initialDir);
    // The start folder is already recorded, so a dialog beyond the queued answers still counts,
    // and it ends like a cancelled one.
    if (dialogAnswers.empty()) return {};
    auto answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
  }
  std::vector<std::filesystem::path> upcomingLogs() const override {
    if (!announceLogs) return {};
    // A copy of what is still queued, cancels included: after the first of {a, b} is chosen, {b}.
    return {dialogAnswers.begin(), dialogAnswers.end()};
  }
  std::string readSetting(std::string_view key) override {
    const auto it = settings.find(key);
    return it == settings.end() ? std::string() : it->second;
  }
  std::filesystem::path programDir() override { return program; }
  std::filesystem::path sideFileDir() override { return side; }
  void openDocument(const std::filesystem::path& path) override { opened.push_back(path); }
  void showMessage(const Message& message) override { messages.push_back(message); }
  void setVisible(bool visible) override { visibility.push_back(visible); }
  void setMaximum(std::int64_t maximum) override { max = maximum; }
  std::int64_t maximum() const override { return max; }
  // Values are kept as they come, without a limit at max.
  void setValue(std::int64_t value) override { values.push_back(value); }
};

}  // namespace korvex::test_util
