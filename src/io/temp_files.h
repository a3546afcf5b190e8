#pragma once

#include <filesystem>

namespace korvex::temp_files {

// The program's temporary files: every one is created and named here, and its
// name is registered from the moment it exists until it is removed or renamed
// away, so that a program ended by a signal can remove them all (removeAll).
// Creating and registering happen under one lock, as do renaming and
// forgetting, so no moment leaves a file unregistered. Every function may be
// called from several threads at once.

// Creates a new, empty file with a short random name in dir, open for reading
// and writing: never an existing file, never through a symlink. Returns the
// descriptor and sets name, or returns -1 and sets error (an errno value).
int create(const std::filesystem::path& dir, std::filesystem::path& name, int& error);

// Removes a registered file and forgets its name.
void remove(const std::filesystem::path& name);

// How publish() left the registered name.
enum class Kept { PrivateName, Nothing };

// Gives the file open as fd, registered as name, the name target as well (in
// the same folder), replacing whatever stood at target in one step: a file,
// a symlink (not its target) or a hard link of another file. The file keeps
// its private name, so that it can be published again later, unless the
// file system has no hard links; then the private name is renamed to target
// and kept says Nothing. Returns 0, or the errno value of the failure; a
// failure leaves target as it was.
int publish(const std::filesystem::path& name, int fd, const std::filesystem::path& target,
            Kept& kept);

// Removes every registered file, and keeps the lock, so that no temporary
// file appears afterwards: for a program that ends right after.
void removeAll();

}  // namespace korvex::temp_files
