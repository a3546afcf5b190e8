/*
 * Splits CSV text into records in one pass, character by character, and throws std::runtime_error
 * on malformed input instead of repairing it.
 */
#pragma once

// A plain RFC 4180 reader for the tests: records end with CR LF, fields in
// double quotes may hold commas, quotes (doubled) and line breaks.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::test_util {

inline std::vector<std::vector<std::string>> readCsv(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  // quoted holds between the quotes; wasQuoted stays set until the field ends, so that text after
  // the closing quote is refused.
  bool quoted = false, wasQuoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      if (!field.empty() || wasQuoted) throw std::runtime_error("quote inside a field");
      quoted = wasQuoted = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      // A moved-from string has unspecified contents, so it is cleared before reuse.
      field.clear();
      wasQuoted = false;
    } else if (c == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') throw std::runtime_error("CR without LF");
      record.push_back(std::move(field));
      field.clear();
      wasQuoted = false;
      records.push_back(std::move(record));
      record.clear();
      ++i;
    } else if (c == '\n') {
      throw std::runtime_error("LF without CR");
    } else {
      if (wasQuoted) throw std::runtime_error("text after a closing quote");
      field += c;
    }
  }
  // Leftovers mean the last CR LF is absent: "a,b" ends with a in record and b in field. Empty
  // text gives no records.
  if (quoted || !field.empty() || !record.empty()) throw std::runtime_error("unfinished record");
  return records;
}

}  // namespace korvex::test_util
