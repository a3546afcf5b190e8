#pragma once

#include "io/input_files.h"
#include "loading/log_output.h"

namespace korvex {

// What the loads since the working tables were last emptied share: the logs
// loaded (no output may be written onto one of them) and, in append mode, the
// files that "logoutput.txt" grows in. The shell keeps it between commands
// and clears it with the tables.
struct LoadSequence {
  InputFiles inputs;
  LogOutputFiles logOutput;

  void clear() {
    inputs.clear();
    logOutput.clear();
  }
};

}  // namespace korvex
