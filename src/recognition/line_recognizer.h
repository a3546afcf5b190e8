#pragma once

#include <cstddef>
#include <string_view>

#include "data/phrase_matcher.h"
#include "data/recognized_lines.h"
#include "data/table.h"

namespace korvex {

// Tries the rules on lines one at a time, in rule order; the first rule that
// matches a line records its event. One automaton pass over the line finds
// every phrase it holds, and only the rules of those phrases are tried: a
// rule whose phrase is missing never matches, so the result is that of
// trying all of them one by one.
//
// Threads: the rules' automaton is built once and shared; each thread
// recognises with a LineRecognizer of its own.
class LineRecognizer final : public RowRecognizer {
 public:
  LineRecognizer();

  // Whether a rule matched the line; its record, if any, is added to `into`.
  bool recognise(std::string_view line, RecognizedLines& into) override;

  // Recognises rows [first, last) of the table in order, noting for each
  // whether a rule matched.
  void recogniseAll(const Table& table, std::size_t first, std::size_t last, RecognizedLines& into);

  // Makes recognizers for the loader, which recognises lines as it loads them.
  static RowRecognizerFactory factory();

 private:
  PhraseMatcher::Scan scan_;
};

}  // namespace korvex
