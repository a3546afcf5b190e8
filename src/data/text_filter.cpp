/*
 * Keeps bit sets of what a body of text contains, so that a name can be ruled out without
 * searching the text. Filters filled apart by add are merged by join; mayOccur then answers false
 * for certain, or true for "perhaps".
 */
#include "data/text_filter.h"

#include <algorithm>
#include <bit>

namespace korvex {

namespace {

// Always a power of two, so that quadShift_ can keep just the hash bits that index the set: 3000
// bytes round up to 4096, giving 512 words, 32768 bits and a shift of 49.
std::size_t quadWords(std::size_t textBytes, bool withQuads) {
  return withQuads ? std::max<std::size_t>(1024, std::bit_ceil(textBytes)) / 8 : 0;
}

}  // namespace

std::size_t TextFilter::bytesFor(std::size_t textBytes, bool withQuads) {
  return ((65536 + 256) / 64 + quadWords(textBytes, withQuads)) * sizeof(std::uint64_t);
}

TextFilter::TextFilter(std::size_t textBytes, bool withQuads)
    : quads_(quadWords(textBytes, withQuads), 0),
      quadShift_(withQuads ? 64 - static_cast<int>(std::countr_zero(quads_.size() * 64)) : 0) {}

void TextFilter::add(std::string_view text) {
  longest_ = std::max(longest_, text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    set(pairs_, byteKey(text[i]));
    if (i + 1 < text.size()) set(pairs_, pairKey(text[i], text[i + 1]));
    if (i + 4 <= text.size() && !quads_.empty()) set(quads_, quadKey(text.data() + i));
  }
}

void TextFilter::join(const TextFilter& other) {
  longest_ = std::max(longest_, other.longest_);
  for (std::size_t i = 0; i < pairs_.size(); ++i) pairs_[i] |= other.pairs_[i];
  for (std::size_t i = 0; i < quads_.size(); ++i) quads_[i] |= other.quads_[i];
}

// An empty name passes every test and gives true.
bool TextFilter::mayOccur(std::string_view name) const {
  if (name.size() > longest_) return false;
  if (name.size() == 1) return has(pairs_, byteKey(name[0]));
  // The marks of runs first: among many names, most that are in no text
  // fail there at once, while their pairs of bytes are common ones.
  for (std::size_t i = 0; i + 4 <= name.size() && !quads_.empty(); ++i) {
    if (!has(quads_, quadKey(name.data() + i))) return false;
  }
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (!has(pairs_, pairKey(name[i], name[i + 1]))) return false;
  }
  return true;
}

}  // namespace korvex
