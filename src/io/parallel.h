#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace korvex {

// The cores this process may run on: those of its CPU affinity mask (a
// program started under taskset or in a container with fewer cores gets only
// those), at least 1. Read once. Safe from any thread.
std::size_t availableCores();

// How many pieces to cut work of `items` units into: one per available core,
// but no piece smaller than `minimum` units, so small inputs stay on one
// thread. (The fuzz and ThreadSanitizer builds divide the minimum, so that
// their small inputs reach the code that works in pieces too.)
std::size_t pieceCount(std::size_t items, std::size_t minimum);

// Runs work(i) for every i below pieces, spread over the cores, and returns
// when all have finished. The pieces must not touch shared state, except
// disjoint parts of it; callers merge the pieces' results in order, so the
// outcome is that of doing the pieces one after another. The threads are
// started once and kept for the program's lifetime; fewer start when the
// system refuses some. When a piece throws, no further piece starts and the
// first exception is rethrown here once every piece already running has
// ended. May be called from several threads at once: batches run one at a
// time.
void runPieces(std::size_t pieces, const std::function<void(std::size_t)>& work);

// Runs a task beside the calling thread, on a thread started once and kept
// for the program's lifetime (tasks handed to it run one after another), and
// returns at once; on a single core, or when no thread can be had, the task
// runs before the constructor returns. wait() returns once the task has
// ended and rethrows what it threw; the destructor waits too, and drops it.
// Each lane (below kBackgroundLanes) has a thread of its own: tasks of
// different lanes run beside each other, so that one does not wait for
// another it does not need.
//
// Threads: one object is used from one thread; any number may run at once.
inline constexpr std::size_t kBackgroundLanes = 2;

class BackgroundTask {
 public:
  explicit BackgroundTask(std::function<void()> task, std::size_t lane = 0);
  ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  void wait();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

template <class Work>
void forEachPiece(std::size_t pieces, Work work) {
  if (pieces <= 1) {
    if (pieces == 1) work(std::size_t{0});
    return;
  }
  runPieces(pieces, std::function<void(std::size_t)>(std::ref(work)));
}

}  // namespace korvex
