#pragma once

#include <functional>

namespace korvex {

// Ending the program on SIGINT, SIGTERM and SIGHUP without leaving a
// temporary file behind. start() blocks the three signals in the calling
// thread, so that every thread started afterwards inherits the block, and
// starts one thread that waits for them; call it first thing in main(),
// before any other thread starts. A signal then runs the handler on that
// thread; without a handler, or when the handler declines it (returns
// false), the program removes every temporary file (io/temp_files.h) and
// ends with status 128 + the signal's number. Published files are complete
// at every moment, so whatever stood before the run stays whole.
//
// A host that wants to end a loop of its own cleanly (say, after the current
// step) sets a handler that notes the signal and returns true. The handler
// may be set and replaced from any thread; it runs on the signal thread.
// A program started meanwhile inherits the blocked signals: start it with an
// empty signal mask (POSIX_SPAWN_SETSIGMASK).
namespace termination {

void start();
// The same for a host whose libraries start programs that it cannot give an
// empty signal mask (the desktop's toolkit opening a browser): the signals
// stay unblocked, and a handler of their own hands them to the same thread,
// so the programs started meanwhile get no blocked signal and, once they
// run, the default action for all three. Call it first thing in main().
void startUnblocked();
void setHandler(std::function<bool(int signal)> handler);

// Removes the temporary files and ends the program with 128 + signal.
[[noreturn]] void endBySignal(int signal);

}  // namespace termination
}  // namespace korvex
