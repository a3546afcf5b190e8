#pragma once

// The resident memory of this process, read from /proc/self/statm by a
// thread of its own every quarter of a millisecond, so that a stage's peak
// is seen even when the stage frees it again before it ends. For the stage
// timer: the reads take a little CPU time beside the stages, so it runs only
// when asked.
//
// Threads: takePeak(), last() and residentNow() may be called from any thread while
// the sampler runs.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace korvex_bench {

class RssSampler {
 public:
  RssSampler() : thread_([this] { run(); }) {}
  ~RssSampler() {
    stop_ = true;
    thread_.join();
  }
  RssSampler(const RssSampler&) = delete;
  RssSampler& operator=(const RssSampler&) = delete;

  // The most resident bytes since the last call (or the start), the last
  // sample included; cheap enough to be called for every progress step.
  std::size_t takePeak() {
    const std::size_t last = last_.load();
    return std::max(last, peak_.exchange(last));
  }
  // The bytes of the last sample.
  std::size_t last() const { return last_.load(); }

  static std::size_t residentNow() {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long size = 0;
    unsigned long resident = 0;
    const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * page : 0;
  }

 private:
  void run() {
    while (!stop_) {
      const std::size_t now = residentNow();
      last_ = now;
      std::size_t seen = peak_.load();
      while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
  }

  std::atomic<std::size_t> peak_{0};
  std::atomic<std::size_t> last_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace korvex_bench
