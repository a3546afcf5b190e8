#include "data/text_arena.h"

#include <cstring>

namespace korvex {

std::string_view TextArena::store(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > kBlockSize / 4) {
    // Large texts get a buffer of their own instead of wasting a block.
    return adopt(std::string(text));
  }
  if (capacity_ - used_ < text.size()) {
    blocks_.push_back(std::make_unique<char[]>(kBlockSize));
    used_ = 0;
    capacity_ = kBlockSize;
  }
  char* dest = blocks_.back().get() + used_;
  std::memcpy(dest, text.data(), text.size());
  used_ += text.size();
  return {dest, text.size()};
}

std::string& TextArena::adopt(std::string buffer) {
  buffers_.push_back(std::make_unique<std::string>(std::move(buffer)));
  return *buffers_.back();
}

char* TextArena::adopt(std::unique_ptr<char[]> buffer) {
  // Blocks are only ever appended; a full block added here is simply never
  // handed out by store(), which works on the last block it made itself.
  adopted_.push_back(std::move(buffer));
  return adopted_.back().get();
}

void TextArena::clear() {
  adopted_.clear();
  blocks_.clear();
  buffers_.clear();
  used_ = 0;
  capacity_ = 0;
}

}  // namespace korvex
