#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvex {

// Stable storage for the text of table rows. Rows are views into it, so a
// log loaded once is never copied again on its way through the stages.
// Nothing stored here moves until clear().
class TextArena {
 public:
  TextArena() = default;
  ~TextArena() { clear(); }
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // Copies text into the arena and returns a view of the copy.
  std::string_view store(std::string_view text);

  // Takes over a whole buffer (a loaded log); views into it stay valid
  // until clear().
  char* adopt(std::unique_ptr<char[]> buffer);
  // The same for a block of page_memory (data/page_memory.h) of `bytes`.
  void adoptPages(void* block, std::size_t bytes);

  void clear();

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
  std::vector<std::unique_ptr<char[]>> adopted_;
  struct Pages {
    void* block;
    std::size_t bytes;
  };
  std::vector<Pages> pages_;
};

}  // namespace korvex
