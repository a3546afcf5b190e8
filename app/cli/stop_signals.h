#pragma once

#include <atomic>
#include <memory>

namespace korvex {

// SIGINT, SIGTERM and SIGHUP as the request to end a loop cleanly: instead
// of ending the program (io/termination.h), the first one makes fd()
// readable, so that a loop waiting with poll() sees it together with its
// other descriptors and ends after its current step. A second one, while
// that step is still under way, ends the program as in a one-shot run:
// every temporary file removed, status 128 + the signal's number.
// termination::start() must have run.
//
// One object at a time; fd() and take() are used from the loop's thread.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable once a stop signal has arrived; -1 when none could be set up,
  // and then a signal ends the program at once.
  int fd() const;
  // The number of the signal that arrived, or 0.
  int take();

 private:
  // Shared with the signal thread, which may outlive this object.
  struct State {
    ~State();
    int fd = -1;
    std::atomic<int> signal{0};
  };
  std::shared_ptr<State> state_;
};

}  // namespace korvex
