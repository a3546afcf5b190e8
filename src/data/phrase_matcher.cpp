#include "data/phrase_matcher.h"

#include <deque>

namespace korvex {

PhraseMatcher::PhraseMatcher(const std::vector<std::string_view>& phrases) {
  // Byte classes: each byte that occurs in a phrase gets its own class,
  // every other byte shares class 0.
  for (std::string_view phrase : phrases) {
    for (unsigned char c : phrase) {
      if (classOf_[c] == 0) classOf_[c] = static_cast<std::uint8_t>(classCount_++);
    }
  }

  // The trie: goto_[state * classCount_ + class], 0 meaning "none" below the root.
  std::vector<std::uint32_t> trie(classCount_, 0);
  std::vector<std::vector<std::uint32_t>> outputs(1);
  for (std::size_t id = 0; id < phrases.size(); ++id) {
    std::uint32_t state = 0;
    for (unsigned char c : phrases[id]) {
      std::uint32_t& edge = trie[state * classCount_ + classOf_[c]];
      if (edge == 0) {
        edge = static_cast<std::uint32_t>(outputs.size());
        outputs.emplace_back();
        trie.resize(trie.size() + classCount_, 0);
      }
      state = trie[state * classCount_ + classOf_[c]];
    }
    outputs[state].push_back(static_cast<std::uint32_t>(id));
    lengths_.push_back(phrases[id].size());
  }

  // Breadth first: failure links, then full transitions and merged outputs.
  const std::size_t states = outputs.size();
  next_ = trie;
  std::vector<std::uint32_t> fail(states, 0);
  std::deque<std::uint32_t> queue;
  for (std::size_t c = 0; c < classCount_; ++c) {
    if (next_[c] != 0) queue.push_back(next_[c]);
  }
  while (!queue.empty()) {
    const std::uint32_t state = queue.front();
    queue.pop_front();
    const auto& inherited = outputs[fail[state]];
    outputs[state].insert(outputs[state].end(), inherited.begin(), inherited.end());
    for (std::size_t c = 0; c < classCount_; ++c) {
      std::uint32_t& edge = next_[state * classCount_ + c];
      if (trie[state * classCount_ + c] != 0) {
        fail[edge] = next_[fail[state] * classCount_ + c];
        queue.push_back(edge);
      } else {
        edge = next_[fail[state] * classCount_ + c];
      }
    }
  }

  // Renumber: states without output first (the root stays 0), then store
  // every transition as the target's row offset.
  std::vector<std::uint32_t> order;
  for (std::uint32_t s = 0; s < states; ++s) {
    if (outputs[s].empty()) order.push_back(s);
  }
  const auto quiet = static_cast<std::uint32_t>(order.size());
  for (std::uint32_t s = 0; s < states; ++s) {
    if (!outputs[s].empty()) order.push_back(s);
  }
  std::vector<std::uint32_t> newId(states);
  for (std::uint32_t i = 0; i < states; ++i) newId[order[i]] = i;
  const auto width = static_cast<std::uint32_t>(classCount_);
  std::vector<std::uint32_t> table(states * classCount_);
  for (std::uint32_t s = 0; s < states; ++s) {
    for (std::uint32_t c = 0; c < width; ++c) {
      table[newId[s] * width + c] = newId[next_[s * width + c]] * width;
    }
  }
  next_ = std::move(table);
  firstOutput_ = quiet * width;

  outBegin_.reserve(states + 1);
  for (std::uint32_t i = 0; i < states; ++i) {
    outBegin_.push_back(static_cast<std::uint32_t>(outIds_.size()));
    outIds_.insert(outIds_.end(), outputs[order[i]].begin(), outputs[order[i]].end());
  }
  outBegin_.push_back(static_cast<std::uint32_t>(outIds_.size()));
  first_.assign(phrases.size(), kNotFound);
  stamp_.assign(phrases.size(), 0);
}

}  // namespace korvex
