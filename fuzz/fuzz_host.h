#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/host.h"

namespace korvex::fuzz {

// The analysis's host inside a fuzz target: logs come from a queue instead
// of a dialog, the output folder, the side-file folder and the program's
// folder are all one scratch folder, and messages and opened documents are
// only recorded, so the checks can look at them and nothing is ever shown.
class FuzzHost : public Host {
 public:
  explicit FuzzHost(std::filesystem::path dir) : dir_(std::move(dir)) {}

  void queueLog(std::filesystem::path log) { logs_.push_back(std::move(log)); }

  bool appendMode() const override { return appendMode_; }
  void setAppendMode(bool on) override { appendMode_ = on; }
  void setProcessCaption(std::string_view) override {}
  std::filesystem::path chooseLog(const std::filesystem::path& initialDir) override;
  std::string readSetting(std::string_view key) override;
  std::filesystem::path programDir() override { return dir_; }
  std::filesystem::path sideFileDir() override { return dir_; }
  void openDocument(const std::filesystem::path& path) override { opened_.push_back(path); }

  void showMessage(const Message& message) override { messages_.push_back(message.text); }

  void setVisible(bool) override {}
  void setMaximum(std::int64_t maximum) override { maximum_ = maximum; }
  std::int64_t maximum() const override { return maximum_; }
  void setValue(std::int64_t) override {}

  const std::vector<std::filesystem::path>& opened() const { return opened_; }
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::filesystem::path dir_;
  std::deque<std::filesystem::path> logs_;
  std::vector<std::filesystem::path> opened_;
  std::vector<std::string> messages_;
  bool appendMode_ = false;
  std::int64_t maximum_ = 1000;
};

}  // namespace korvex::fuzz
