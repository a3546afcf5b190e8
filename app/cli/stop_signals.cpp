#include "app/cli/stop_signals.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "io/termination.h"

namespace korvex {

StopSignals::StopSignals() : state_(std::make_shared<State>()) {
  state_->fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (state_->fd < 0) return;
  termination::setHandler([state = state_](int signal) {
    int none = 0;
    // A second signal: the step under way is not waited for.
    if (!state->signal.compare_exchange_strong(none, signal)) return false;
    const std::uint64_t one = 1;
    return write(state->fd, &one, sizeof one) == static_cast<ssize_t>(sizeof one);
  });
}

StopSignals::State::~State() {
  if (fd >= 0) close(fd);
}

StopSignals::~StopSignals() {
  // From here on a signal ends the program as it would without a loop. A
  // handler running meanwhile keeps the state (and the descriptor) alive.
  termination::setHandler({});
}

int StopSignals::fd() const { return state_->fd; }

int StopSignals::take() {
  std::uint64_t count = 0;
  while (read(state_->fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
  return state_->signal.load();
}

}  // namespace korvex
