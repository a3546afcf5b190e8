#include "fuzz_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdlib.h>

namespace korvex::fuzz {
namespace {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvex-fuzz-XXXXXX").string();
    require(mkdtemp(pattern.data()) != nullptr, "cannot make the scratch folder");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& scratchDir() {
  // A function-local static: destroyed by exit(), which libFuzzer calls when
  // its time is up; a crashing run leaves the folder behind with its input.
  static const ScratchDir dir;
  return dir.path();
}

void require(bool ok, std::string_view what) {
  if (ok) return;
  std::fprintf(stderr, "korvex fuzz check failed: %.*s\n", static_cast<int>(what.size()),
               what.data());
  std::abort();
}

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  require(!out.fail(), "cannot write the input log");
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  require(in.is_open(), "an output file is missing");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t lineBreaks(std::string_view bytes) {
  return static_cast<std::size_t>(
      std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; }));
}

std::size_t textFileLines(const std::filesystem::path& path) {
  const std::string text = readBytes(path);
  const auto lfs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  const auto crs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
  // Lines hold no breaks of their own: every CR starts a CR LF end, there
  // are as many LFs as CRs, and nothing follows the last end.
  require(crs == lfs && (text.empty() || text.ends_with("\r\n")),
          "a text file is not made of CR LF lines");
  for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 2)) {
    require(at + 1 < text.size() && text[at + 1] == '\n', "a text file has a bare CR");
  }
  return lfs;
}

std::string requireReport(const std::filesystem::path& path) {
  std::string report = readBytes(path);
  require(report.ends_with(kReportEnd), "the report is incomplete");
  return report;
}

}  // namespace korvex::fuzz
