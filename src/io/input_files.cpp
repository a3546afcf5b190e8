/*
 * Recognizes a file by device and inode, so that output is not published over a log that was read.
 * Loading code records identities with add(), and publishUnlessInput() looks the target up before
 * it publishes.
 */
#include "io/input_files.h"

#include <sys/stat.h>

#include "io/private_file.h"

namespace korvex {
namespace {

FileIdentity identityOfStat(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
  struct stat status {};
  // stat() follows symlinks, so a link to a log has the log's own identity.
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return identityOfStat(status);
}

std::optional<FileIdentity> identityOf(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return identityOfStat(status);
}

void InputFiles::add(FileIdentity identity, std::filesystem::path name) {
  for (const Input& input : inputs_) {
    // A log loaded twice keeps the first name it was given.
    if (input.identity == identity) return;
  }
  inputs_.push_back({identity, std::move(name)});
}

const std::filesystem::path* InputFiles::find(const std::filesystem::path& path) const {
  if (inputs_.empty()) return nullptr;
  const auto identity = identityOf(path);
  // A target that does not exist yet has no identity and so matches no input.
  if (!identity) return nullptr;
  for (const Input& input : inputs_) {
    if (input.identity == *identity) return &input.name;
  }
  return nullptr;
}

FileError publishUnlessInput(PrivateFile& file, const std::filesystem::path& target,
                             const InputFiles& inputs) {
  if (const std::filesystem::path* log = inputs.find(target)) return {"it is the log " + log->string()};
  return file.publish(target);
}

}  // namespace korvex
