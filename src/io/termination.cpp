#include "io/termination.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <mutex>
#include <thread>

#include "io/temp_files.h"

namespace korvex::termination {
namespace {

std::mutex handlerMutex;
std::function<bool(int)>* handler = nullptr;  // never freed: the signal thread outlives main()

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void dispatch(int signal) {
  std::function<bool(int)> current;
  {
    std::lock_guard lock(handlerMutex);
    if (handler != nullptr) current = *handler;
  }
  if (!current || !current(signal)) endBySignal(signal);
}

void waitForSignals(sigset_t set) {
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) == 0) dispatch(signal);
  }
}

// startUnblocked(): the handler only writes the signal's number into a pipe
// (all it may safely do); the thread reads it there.
int signalPipe[2] = {-1, -1};

extern "C" void forwardSignal(int signal) {
  const int saved = errno;
  const auto number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
  errno = saved;
}

void readForwardedSignals() {
  for (;;) {
    unsigned char number = 0;
    const ssize_t got = ::read(signalPipe[0], &number, 1);
    if (got == 1) dispatch(number);
    if (got < 0 && errno != EINTR) return;
  }
}

}  // namespace

void start() {
  const sigset_t set = endingSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // Without the thread the signals would stay blocked for good: then take
  // them back, and their default action ends the program.
  try {
    std::thread(waitForSignals, set).detach();
  } catch (const std::exception&) {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

void startUnblocked() {
  if (::pipe2(signalPipe, O_CLOEXEC) != 0) return;  // the default actions stay
  try {
    std::thread(readForwardedSignals).detach();
  } catch (const std::exception&) {
    return;
  }
  struct sigaction action = {};
  action.sa_handler = forwardSignal;
  action.sa_flags = SA_RESTART;
  sigfillset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void setHandler(std::function<bool(int)> next) {
  std::lock_guard lock(handlerMutex);
  if (handler == nullptr) {
    handler = new std::function<bool(int)>(std::move(next));
  } else {
    *handler = std::move(next);
  }
}

void endBySignal(int signal) {
  temp_files::removeAll();
  ::_exit(128 + signal);
}

}  // namespace korvex::termination
