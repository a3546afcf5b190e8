/*
 * Hands out queued logs first in, first out, then empty paths; settings other than the output
 * folder read as empty.
 */
#include "fuzz_host.h"

namespace korvex::fuzz {

std::filesystem::path FuzzHost::chooseLog(const std::filesystem::path&) {
  if (logs_.empty()) return {};
  std::filesystem::path log = std::move(logs_.front());
  logs_.pop_front();
  return log;
}

std::string FuzzHost::readSetting(std::string_view key) {
  if (key == kSettingOutputDir) return dir_.string();
  return {};
}

}  // namespace korvex::fuzz
