#include "loading/read_ahead.h"

#include <sys/resource.h>

#include <algorithm>
#include <exception>

#include "io/parallel.h"

namespace korvex {
namespace {

// Logs larger than this are walked in their own turn, in a piece per core.
constexpr std::uint64_t kLargestWalkedAhead = 16 << 20;

// How many logs may wait walked: each holds up to three files open until
// its turn (the log and its two side files), and the read-ahead takes no
// more than a quarter of the files the process may open, so that the loads
// in turn never run short of them because of it.
std::size_t walkedLogsAllowed(std::size_t wanted) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur == RLIM_INFINITY) return wanted;
  return std::min<std::size_t>(wanted, static_cast<std::size_t>(limit.rlim_cur / 4 / 3));
}

}  // namespace

void ReadAhead::start(const std::vector<std::filesystem::path>& logs, const std::filesystem::path& dir) {
  stop();
  // Walked logs wait with their files open: a few per thread keep every
  // thread busy without holding many.
  const std::size_t window = walkedLogsAllowed(2 * (availableCores() - 1));
  const std::size_t threads = std::min({availableCores() - 1, logs.size(), window});
  if (threads == 0) return;
  dir_ = dir;
  jobs_.clear();
  for (const std::filesystem::path& log : logs) jobs_.push_back({log, State::Queued, nullptr});
  next_ = 0;
  turn_ = 0;
  window_ = window;
  stopping_ = false;
  for (std::size_t i = 0; i < threads; ++i) {
    // A thread that cannot start means fewer threads; none, loads in turn.
    try {
      threads_.emplace_back([this] { serve(); });
    } catch (const std::exception&) {
      break;
    }
  }
  if (threads_.empty()) jobs_.clear();
}

void ReadAhead::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || (next_ < jobs_.size() && next_ < turn_ + window_); });
    if (stopping_) return;
    Job& job = jobs_[next_++];
    job.state = State::Walking;
    const std::filesystem::path log = job.log;
    lock.unlock();
    std::unique_ptr<WalkedLog> walked;
    // A walk that fails for want of memory or files is done again in its turn.
    try {
      walked = walkAhead(log, dir_, kLargestWalkedAhead);
    } catch (...) {
      walked = nullptr;
    }
    lock.lock();
    job.walked = std::move(walked);
    job.state = State::Done;
    changed_.notify_all();
  }
}

std::unique_ptr<WalkedLog> ReadAhead::take(const std::filesystem::path& log, const std::filesystem::path& dir) {
  if (!active()) return nullptr;
  std::unique_ptr<WalkedLog> walked;
  {
    std::unique_lock lock(mutex_);
    Job& job = jobs_[turn_];
    if (job.log != log || dir != dir_) {
      lock.unlock();
      stop();
      return nullptr;
    }
    // A walk not begun yet is left to the load itself.
    if (job.state == State::Queued) next_ = std::max(next_, turn_ + 1);
    changed_.wait(lock, [&] { return job.state != State::Walking; });
    walked = std::move(job.walked);
    job.state = State::Taken;
    ++turn_;
  }
  changed_.notify_all();
  if (walked != nullptr && !walked->opened.stillAt(log)) walked = nullptr;
  return walked;
}

void ReadAhead::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  jobs_.clear();
  next_ = 0;
  turn_ = 0;
}

}  // namespace korvex
