#include "io/parallel.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace korvex {
namespace {

// Threads that wait for pieces of work. One batch of pieces runs at a time;
// the caller works on the batch too. A worker joins a batch under the lock
// and leaves it under the lock, and the caller returns only when every piece
// has been taken and no worker is left in the batch, so a worker that wakes
// late can never run a piece of the next batch in the name of this one.
class PiecePool {
 public:
  PiecePool() {
    for (std::size_t i = 1; i < availableCores(); ++i) {
      // A thread that cannot start means fewer threads, not a failure.
      try {
        threads_.emplace_back([this] { serve(); });
      } catch (const std::exception&) {
        break;
      }
    }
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
      failure_ = nullptr;
      ++generation_;
    }
    wake_.notify_all();
    takePieces();
    std::exception_ptr failure;
    {
      std::unique_lock lock(mutex_);
      finished_.wait(lock, [&] { return inBatch_ == 0; });
      // From here on no worker can join this batch.
      work_ = nullptr;
      failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
  }

 private:
  // Runs pieces of the current batch until none is left. The first piece
  // that throws stops the batch: no further piece starts, and the caller
  // rethrows once the pieces already running have ended.
  void takePieces() {
    for (std::size_t i; (i = next_.fetch_add(1)) < pieces_;) {
      try {
        (*work_)(i);
      } catch (...) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        next_.store(pieces_);
      }
    }
  }

  void serve() {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || (work_ != nullptr && generation_ != seen); });
      if (stopping_) return;
      seen = generation_;
      ++inBatch_;
      lock.unlock();
      takePieces();
      lock.lock();
      if (--inBatch_ == 0) finished_.notify_all();
    }
  }

  std::mutex batch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> threads_;
  // The current batch, set under mutex_ before any worker can join it; a
  // worker reads it only while it is in the batch.
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t pieces_ = 0;
  std::atomic<std::size_t> next_{0};
  std::size_t inBatch_ = 0;  // workers in the current batch
  std::exception_ptr failure_;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
};

}  // namespace

struct BackgroundTask::State {
  std::function<void()> task;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::exception_ptr failure;

  void run() {
    std::exception_ptr caught;
    try {
      task();
    } catch (...) {
      caught = std::current_exception();
    }
    std::lock_guard lock(mutex);
    failure = caught;
    done = true;
    ended.notify_all();
  }
};

namespace {

// The thread that runs background tasks, in the order they come.
class BackgroundThread {
 public:
  // False when no thread can be had.
  bool start(std::shared_ptr<BackgroundTask::State> task) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { serve(); });
      } catch (const std::exception&) {
        return false;
      }
    }
    queue_.push_back(std::move(task));
    wake_.notify_one();
    return true;
  }

  ~BackgroundThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::shared_ptr<BackgroundTask::State> task = std::move(queue_.front());
      queue_.erase(queue_.begin());
      lock.unlock();
      task->run();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<BackgroundTask::State>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

thread_local bool inPiece = false;

// Marks the running thread as inside a piece, also when the piece throws.
class InPiece {
 public:
  InPiece() { inPiece = true; }
  ~InPiece() { inPiece = false; }
  InPiece(const InPiece&) = delete;
  InPiece& operator=(const InPiece&) = delete;
};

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

#ifndef KORVEX_PIECE_MINIMUM_DIVISOR
#define KORVEX_PIECE_MINIMUM_DIVISOR 1
#endif

std::size_t pieceCount(std::size_t items, std::size_t minimum) {
  minimum = std::max<std::size_t>(1, minimum / KORVEX_PIECE_MINIMUM_DIVISOR);
  return std::max<std::size_t>(1, std::min(availableCores(), items / minimum));
}

BackgroundTask::BackgroundTask(std::function<void()> task, std::size_t lane)
    : state_(std::make_shared<State>()) {
  state_->task = std::move(task);
  static BackgroundThread threads[kBackgroundLanes];
  if (availableCores() > 1 && threads[lane % kBackgroundLanes].start(state_)) return;
  state_->run();
}

BackgroundTask::~BackgroundTask() {
  std::unique_lock lock(state_->mutex);
  state_->ended.wait(lock, [&] { return state_->done; });
}

void BackgroundTask::wait() {
  std::exception_ptr failure;
  {
    std::unique_lock lock(state_->mutex);
    state_->ended.wait(lock, [&] { return state_->done; });
    failure = std::exchange(state_->failure, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

void runPieces(std::size_t pieces, const std::function<void(std::size_t)>& work) {
  // A piece that itself works in pieces does them one after another.
  if (inPiece) {
    for (std::size_t i = 0; i < pieces; ++i) work(i);
    return;
  }
  static PiecePool pool;
  pool.run(pieces, [&](std::size_t i) {
    const InPiece marked;
    work(i);
  });
}

}  // namespace korvex
