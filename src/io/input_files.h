#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "io/file_error.h"

namespace korvex {

class PrivateFile;

// Which file a name leads to: its device and inode. Two names are the same
// file exactly when their identities are equal, whatever the names.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path, symlinks followed; none when there is
// none (or it cannot be looked at).
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);
// The identity of an open file (a log opened by name, or standard input).
std::optional<FileIdentity> identityOf(int fd);

// The inputs of a run: every log loaded since the working tables were last
// emptied, by identity, each with the name it was loaded under. No output is
// ever written onto one of them.
class InputFiles {
 public:
  void add(FileIdentity identity, std::filesystem::path name);
  // The name of the input that path is (after following symlinks), or
  // nullptr when it is none of them.
  const std::filesystem::path* find(const std::filesystem::path& path) const;
  void clear() { inputs_.clear(); }
  bool empty() const { return inputs_.empty(); }

 private:
  struct Input {
    FileIdentity identity;
    std::filesystem::path name;
  };
  std::vector<Input> inputs_;
};

// Publishes file at target (PrivateFile::publish), unless target is one of
// the inputs: then nothing is written and the reason says which log it is
// ("it is the log LOG").
FileError publishUnlessInput(PrivateFile& file, const std::filesystem::path& target,
                             const InputFiles& inputs);

}  // namespace korvex
