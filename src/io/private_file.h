#pragma once

#include <cstdint>
#include <filesystem>

#include "io/file_error.h"

namespace korvex {

// A file of the program's own in a folder, unseen under any name a user
// knows until it is complete: created new under a short random name (never
// an existing file, never through a link), written through its descriptor,
// then published, that is renamed into place in one step. So a side file or
// a report is at every moment either the whole previous one or the whole new
// one, a symlink or hard link at its name is replaced and never written
// through, and two runs sharing a folder never mix their bytes.
//
// Its private name is registered (io/temp_files.h) for as long as it exists,
// so that a program ended by a signal leaves none behind.
//
// One object is used from one thread at a time, except that LineFile writers
// of disjoint parts (text_file.h) may write through it from several threads
// at once.
class PrivateFile {
 public:
  PrivateFile() = default;
  // Creates the file in dir; on failure the object holds no file and
  // error() says why ("cannot create a file in the folder DIR: REASON").
  explicit PrivateFile(const std::filesystem::path& dir);
  ~PrivateFile() { discard(); }
  PrivateFile(PrivateFile&& other) noexcept;
  PrivateFile& operator=(PrivateFile&& other) noexcept;
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const FileError& error() const { return error_; }
  // The folder the file lives in.
  const std::filesystem::path& dir() const { return dir_; }

  // Gives the file the name target, in its folder, replacing in one step
  // whatever stood there. The file stays open and stays this object's: it
  // can be published again, at the same name or another, once no reader can
  // mistake later writes for the published file (see unchangedAt()).
  FileError publish(const std::filesystem::path& target);

  // Whether the file can be published again: false once a file system
  // without hard links has taken the private name for the published one.
  bool republishable() const { return isOpen() && !name_.empty(); }

  // True when the file has size bytes and no name but its private one: no
  // one has linked, truncated or grown it since it was last published and
  // replaced, so writing on at its end changes no file anyone can open.
  bool unchangedAt(std::uint64_t size) const;

  // Gives the file these permission bits (those of a file it will replace).
  FileError setMode(unsigned mode);

  // Closes the file and removes its private name; a published name stays.
  void discard();

 private:
  int fd_ = -1;
  std::filesystem::path name_;  // the private name, registered; empty when none
  std::filesystem::path dir_;
  FileError error_;
};

}  // namespace korvex
