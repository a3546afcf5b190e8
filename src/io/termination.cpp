#include "io/termination.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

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

void waitForSignals(sigset_t set) {
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    std::function<bool(int)> current;
    {
      std::lock_guard lock(handlerMutex);
      if (handler != nullptr) current = *handler;
    }
    if (!current || !current(signal)) endBySignal(signal);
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
