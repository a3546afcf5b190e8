/*
 * Packs small texts one after another into shared blocks and gives large ones their own buffer.
 * Growing a list moves only its pointers, so views stay valid.
 */
#include "data/text_arena.h"

#include <cstring>

#include "data/page_memory.h"

namespace korvex {

std::string_view TextArena::store(std::string_view text) {
  if (text.empty()) return {};
  // The limit is 16384 bytes; a text of exactly that size still goes into a block.
  if (text.size() > kBlockSize / 4) {
    // Large texts get a buffer of their own instead of wasting a block.
    auto buffer = std::make_unique_for_overwrite<char[]>(text.size());
    std::memcpy(buffer.get(), text.data(), text.size());
    return {adopt(std::move(buffer)), text.size()};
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

char* TextArena::adopt(std::unique_ptr<char[]> buffer) {
  adopted_.push_back(std::move(buffer));
  return adopted_.back().get();
}

void TextArena::adoptPages(void* block, std::size_t bytes) {
  // Only this step can throw, so a failure leaves the block with the caller.
  pages_.reserve(pages_.size() + 1);
  pages_.push_back({block, bytes});
}

void TextArena::clear() {
  for (const Pages& pages : pages_) page_memory::release(pages.block, pages.bytes);
  pages_.clear();
  adopted_.clear();
  blocks_.clear();
  // With no room left on record, the next store() opens a block before it uses blocks_.back().
  used_ = 0;
  capacity_ = 0;
}

}  // namespace korvex
