#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "genlog/line_writer.h"
#include "genlog/random.h"

namespace hostile {

// One class of log made to slow an analysis down through what players can
// choose (their names) or what a log can hold (any bytes, any line length).
struct LogClass {
  std::string_view name;
  std::string_view what;
  // Writes lines until the log has at least `bytes` bytes.
  void (*write)(genlog::LineWriter& out, std::uint64_t bytes, genlog::Random& random);
};

const std::vector<LogClass>& logClasses();

}  // namespace hostile
