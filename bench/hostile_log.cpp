// korvex-hostile: writes a log of one hostile class (names made to slow an
// analysis down, huge lines, caret runs ...) of about a given size, the
// same log for the same options, for the worst cases of scripts/bench.sh.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "genlog/line_writer.h"
#include "genlog/random.h"
#include "hostile/hostile_logs.h"

// Returns 0 on success, 2 when the kind or output is missing or unknown, and 1 when the file
// cannot be created or written.
int main(int argc, char** argv) {
  CLI::App app{"Writes a log made to be hard for the analysis, of one class, with at least the "
               "given number of bytes. The same options give the same log.",
               "korvex-hostile"};
  std::string kind;
  // 4 << 20 is 4194304 bytes, or 4 MiB; the range check below allows up to 2^40.
  std::uint64_t bytes = 4 << 20;
  std::uint64_t seed = 1;
  std::string output;
  bool list = false;
  app.add_flag("--list", list, "print the classes, one a line, and what each holds");
  app.add_option("-k,--kind", kind, "the class of log");
  app.add_option("-b,--bytes", bytes, "the size to reach")->capture_default_str()->check(CLI::Range(1ULL, 1ULL << 40));
  app.add_option("-s,--seed", seed, "seed of the random choices")->capture_default_str();
  app.add_option("-o,--output", output, "the log file to write");
  CLI11_PARSE(app, argc, argv);

  // Comes before the checks on kind and output, so --list works alone. This is also why neither
  // option is marked as required.
  if (list) {
    for (const hostile::LogClass& c : hostile::logClasses()) std::cout << c.name << "\t" << c.what << "\n";
    return 0;
  }
  // Points into the static vector behind logClasses(), so it stays valid; an unknown kind leaves
  // it null.
  const hostile::LogClass* chosen = nullptr;
  for (const hostile::LogClass& c : hostile::logClasses()) {
    if (c.name == kind) chosen = &c;
  }
  if (chosen == nullptr || output.empty()) {
    std::cerr << "korvex-hostile: needs --kind (one of --list) and --output\n";
    return 2;
  }
  // Opened only once the kind is known, as "wb" empties an existing file. Binary mode keeps line
  // ends unchanged on every platform.
  std::FILE* file = std::fopen(output.c_str(), "wb");
  if (file == nullptr) {
    std::cerr << "korvex-hostile: cannot create " << output << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  genlog::LineWriter writer(file);
  genlog::Random random(seed);
  chosen->write(writer, bytes, random);
  // The writer must hand over its pending bytes before the file closes. fclose can still report a
  // late write error, and then writer.error() is empty and errno gives the reason.
  if (!writer.flush() || std::fclose(file) != 0) {
    std::cerr << "korvex-hostile: cannot write " << output << ": "
              << (writer.error().empty() ? std::strerror(errno) : writer.error()) << "\n";
    return 1;
  }
  return 0;
}
