#include "io/parallel.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace korvex {
namespace {

// Threads that wait for pieces of work. One batch of pieces runs at a time;
// the caller works on the batch too and returns when every piece is done.
class PiecePool {
 public:
  PiecePool() {
    for (std::size_t i = 1; i < availableCores(); ++i) threads_.emplace_back([this] { serve(); });
  }

  ~PiecePool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void run(std::size_t pieces, const std::function<void(std::size_t)>& work) {
    std::lock_guard batchLock(batch_);  // one batch at a time
    {
      std::lock_guard lock(mutex_);
      work_ = &work;
      pieces_ = pieces;
      next_.store(0);
      done_ = 0;
      ++generation_;
    }
    wake_.notify_all();
    const std::size_t mine = takePieces();
    std::unique_lock lock(mutex_);
    done_ += mine;
    finished_.wait(lock, [&] { return done_ == pieces_; });
    work_ = nullptr;
  }

 private:
  // Runs pieces of the current batch until none is left; returns how many.
  std::size_t takePieces() {
    std::size_t count = 0;
    for (std::size_t i; (i = next_.fetch_add(1)) < pieces_; ++count) (*work_)(i);
    return count;
  }

  void serve() {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && work_ != nullptr); });
      if (stopping_) return;
      seen = generation_;
      lock.unlock();
      const std::size_t mine = takePieces();
      lock.lock();
      done_ += mine;
      if (done_ == pieces_) finished_.notify_all();
    }
  }

  std::mutex batch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> threads_;
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t pieces_ = 0;
  std::atomic<std::size_t> next_{0};
  std::size_t done_ = 0;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
};

thread_local bool inPiece = false;

std::size_t countAvailableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
#endif
  return std::max<unsigned>(1, std::thread::hardware_concurrency());
}

}  // namespace

std::size_t availableCores() {
  static const std::size_t cores = countAvailableCores();
  return cores;
}

void runPieces(std::size_t pieces, const std::function<void(std::size_t)>& work) {
  // A piece that itself works in pieces does them one after another.
  if (inPiece) {
    for (std::size_t i = 0; i < pieces; ++i) work(i);
    return;
  }
  static PiecePool pool;
  pool.run(pieces, [&](std::size_t i) {
    inPiece = true;
    work(i);
    inPiece = false;
  });
}

}  // namespace korvex
