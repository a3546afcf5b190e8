#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/text_arena.h"
#include "io/file_error.h"
#include "io/write_boundary.h"

namespace korvex {

// The text of the event lines one piece of a log keeps, colour codes
// removed, each line followed by CR LF, in blocks of page memory that never
// move: List1's rows are views into them, and the blocks' bytes are just
// what "logoutput.txt" holds for those rows, ready to be written as they
// are. Blocks are handed to the arena when the load is complete.
//
// The text may also begin in memory it does not own: the log's own bytes,
// where they have been read already (writeInPlace), so that a log held in
// memory takes no fresh memory for its kept text. The owner of those bytes
// keeps them as long as the rows.
//
// Threads: one object per thread.
class KeptText {
 public:
  struct Block {
    char* data;
    std::size_t used;
    std::size_t capacity;
    std::size_t written;  // the bytes from data on that went to the file
    bool owned;           // false: in the log's bytes (writeInPlace)
  };

  // expected: about how many bytes the piece will keep, the first block's size.
  explicit KeptText(std::size_t expected) : next_(expected) {}
  ~KeptText();
  KeptText(KeptText&& other) noexcept;
  KeptText& operator=(KeptText&& other) noexcept;
  KeptText(const KeptText&) = delete;
  KeptText& operator=(const KeptText&) = delete;

  // Where `bytes` more bytes go, in one block, with 16 bytes to spare after
  // them; commit(end) then says how far they were used.
  char* room(std::size_t bytes) {
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < bytes + kSpare) grow(bytes);
    return blocks_.back().data + blocks_.back().used;
  }
  void commit(const char* end) {
    Block& block = blocks_.back();
    const auto size = static_cast<std::size_t>(end - (block.data + block.used));
    block.used += size;
    bytes_ += size;
    if (fd_ >= 0 && block.used - block.written >= kWriteSize) write(block, WriteUpTo::Boundary);
  }

  // From now on the text goes to [at, end), bytes of the log that have been
  // read (and are no longer needed) but that this object does not own;
  // lendUpTo moves the end on as more are read. Text that does not fit
  // there goes on in blocks of its own, and stays there. Only before the
  // first room().
  void writeInPlace(char* at, char* end);
  void lendUpTo(char* end) {
    if (inPlace()) blocks_.back().capacity = static_cast<std::size_t>(end - blocks_.back().data);
  }
  // Whether the text still goes to the log's bytes, and where it ends there
  // (nullptr when it never went there).
  bool inPlace() const { return !blocks_.empty() && !blocks_.back().owned; }
  const char* inPlaceEnd() const {
    return !blocks_.empty() && !blocks_.front().owned ? blocks_.front().data + blocks_.front().used : nullptr;
  }

  // From now on the text also goes to fd from offset on ("logoutput.txt"),
  // in large writes as it grows, while it is still in the cache.
  void writeTo(int fd, std::uint64_t offset);
  // Writes what has not been written yet: all of it at offset when writeTo
  // was not called. Returns the first failure, if any.
  FileError finish(int fd, std::uint64_t offset);
  // The first failure of the writes so far, if any.
  const FileError& error() const { return error_; }

  const std::vector<Block>& blocks() const { return blocks_; }
  std::uint64_t bytes() const { return bytes_; }

  // Gives its own blocks to the arena; views into them stay valid until it
  // is cleared.
  void handTo(TextArena& arena);

 private:
  static constexpr std::size_t kSpare = 16;
  static constexpr std::size_t kWriteSize = 256 * 1024;
  static constexpr std::size_t kLargeBlock = 2 << 20;
  void grow(std::size_t bytes);
  // Writes the block's bytes not written yet: all of them, or those up to
  // the last boundary of the file they reach.
  void write(Block& block, WriteUpTo upTo = WriteUpTo::End);
  void release();

  std::vector<Block> blocks_;
  std::size_t next_;
  std::uint64_t bytes_ = 0;
  int fd_ = -1;           // where the text goes as it grows; none: written by finish()
  std::uint64_t at_ = 0;  // where the next written byte goes
  FileError error_;
};

}  // namespace korvex
