// The whole analysis of one log, from File > Open to the report and the
// four side files, on bytes from libFuzzer.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"
#include "fuzz_host.h"
#include "loading/load_file.h"
#include "shell/analysis_run.h"

using namespace korvex;
using namespace korvex::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto& dir = scratchDir();
  const auto log = dir / "fuzz.log";
  writeBytes(log, bytes);

  FuzzHost host(dir);
  host.queueLog(log);
  AnalysisShell shell(host);
  // The host starts with append mode off, so this one click both loads the log and processes it;
  // in append mode Open would return Loaded.
  require(shell.mnuOpen_Click() == RunOutcome::ReportOpened, "the run did not open its report");
  require(host.messages().empty(), "a readable log gave a message");
  require(host.opened().size() == 1 && host.opened().front() == dir / "fuzz.html",
          "the report opened is not the log's");

  requireReport(dir / "fuzz.html");
  const std::size_t kept = textFileLines(dir / kLogOutputFile);
  const std::size_t ignored = textFileLines(dir / kIgnoredFile);
  // CR and LF each end a line, so "a\r\nb" must add up to two lines, the second one empty, and the
  // unended "b" counts nowhere.
  require(kept + ignored == lineBreaks(bytes),
          "a line went to neither or both of logoutput.txt and ignored.txt");
  // Chat lines are also written to ignored.txt, so their number can only be bounded by it, not
  // added to the sum above.
  require(textFileLines(dir / kChatFile) <= ignored, "a chat line is missing from ignored.txt");
  require(textFileLines(dir / kUnknownFile) <= kept, "unknown.txt has lines that were not kept");
  require(readBytes(log) == bytes, "the log was changed");
  return 0;
}
