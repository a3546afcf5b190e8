// Loading written as plain loops: the walk over the log's characters, the
// screening of each line and the colour-code passes.
#include "reference/literal_form.h"

namespace korvex::literal {
namespace {

// One left-to-right pass that removes every non-overlapping occurrence of
// code; what the pass produces is not scanned again.
std::string removeAll(const std::string& text, const std::string& code) {
  std::string out;
  std::size_t at = 1;
  while (at <= text.size()) {
    if (text.compare(at - 1, code.size(), code) == 0) {
      at += code.size();
    } else {
      out += text[at - 1];
      ++at;
    }
  }
  return out;
}

void screenLine(LiteralForm& form, std::string line) {
  bool keep = false;
  bool coloured = false;
  if (contains(line, "^7")) {
    keep = true;
    coloured = true;
  }
  if (contains(line, "Sentry Gun was destroyed by ")) keep = true;
  if (contains(line, "entered the game")) keep = false;
  if (contains(line, "connected")) keep = false;
  if (contains(line, "Unpure client detected")) keep = false;
  if (contains(line, ":")) {
    keep = false;
    if (coloured) {
      line = StripColorCodes(line);
      form.chatTxt.writeLine(line);
    }
  }
  if (contains(line, "Server command overflow")) keep = false;
  if (keep) {
    form.List1.append(StripColorCodes(line));
  } else {
    form.ignoredTxt.writeLine(line);
  }
}

}  // namespace

std::string StripColorCodes(const std::string& text) {
  std::string result = text;
  for (const char* code : {"^1", "^2", "^3", "^4", "^5", "^6", "^7", "^8", "^9", "^0", "^"}) {
    result = removeAll(result, code);
  }
  return result;
}

void LoadFile(LiteralForm& form, const std::string& logText) {
  if (!form.appendMode) form.ClearLists();
  form.ignoredTxt.rewrite();
  form.chatTxt.rewrite();
  std::size_t lineBegin = 1;
  for (std::size_t at = 1; at <= logText.size(); ++at) {
    const char c = logText[at - 1];
    if (c == 10 || c == 13) {
      screenLine(form, midChars(logText, lineBegin, at - lineBegin));
      lineBegin = at + 1;
    }
  }
  form.logoutputTxt.rewrite();
  for (std::size_t r = 0; r < form.List1.count(); ++r) form.logoutputTxt.writeLine(form.List1.row(r));
}

}  // namespace korvex::literal
