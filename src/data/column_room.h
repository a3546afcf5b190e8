#pragma once

#include <cstddef>
#include <memory>

namespace korvex {

// One block of page memory cut into the rooms of several small columns that
// one thread fills at once (the rows and records of one piece of a log): in
// blocks of their own they would each be backed page by page, a fault per
// 4 KiB of fresh memory, where together they fill huge pages. Room is only
// handed out, never taken back: the block goes once every column that took
// room in it has let it go (they hold it by a shared_ptr).
//
// Threads: one object is used from one thread; the block may be let go on
// any.
class ColumnRoom {
 public:
  // A block of at least `bytes` bytes; empty (every take() fails) when the
  // system has no memory for it.
  static std::shared_ptr<ColumnRoom> make(std::size_t bytes);

  explicit ColumnRoom(std::size_t bytes);
  ~ColumnRoom();
  ColumnRoom(const ColumnRoom&) = delete;
  ColumnRoom& operator=(const ColumnRoom&) = delete;

  // `bytes` bytes of zero-filled room, 64-byte aligned; nullptr when fewer are left.
  void* take(std::size_t bytes);
  // The end of room taken that its column will not use: its whole pages go
  // back to the system (a huge page only partly filled would otherwise stay
  // backed whole). The room is not handed out again.
  void giveBack(void* from, std::size_t bytes);

 private:
  char* block_ = nullptr;
  std::size_t size_ = 0;
  std::size_t used_ = 0;
};

}  // namespace korvex
