#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "loading/walked_log.h"

namespace korvex {

// Walks the logs that the next loads of an append sequence will load, on
// threads of its own, a few logs ahead of the load in turn, so that logs too
// short to be cut into pieces still load side by side. Each load then takes
// the walk of its log (take()), which it uses only when the log is still the
// file that was walked, as it was: a walk that raced with a write, or a log
// that is an output of an earlier load, is done again in its turn. So the
// tables and files are exactly those of loading the logs one after another.
//
// Threads: used from one thread; the walks run on its own threads, which
// share nothing with the loads but the files they read.
class ReadAhead {
 public:
  ReadAhead() = default;
  ~ReadAhead() { stop(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Whether walks are queued that no load has taken yet.
  bool active() const { return turn_ < jobs_.size(); }

  // Walks these logs, in the order they will be loaded, their side files
  // going to dir; none when the process has a single core (the walks would
  // only take turns with the loads) or no thread can be had.
  void start(const std::vector<std::filesystem::path>& logs, const std::filesystem::path& dir);

  // The walk of the next log, when it is log and was walked ahead into dir
  // and the log is still as it was; waits for a walk under way. Any other
  // log drops every walk queued.
  std::unique_ptr<WalkedLog> take(const std::filesystem::path& log, const std::filesystem::path& dir);

  // Drops every walk, waiting for those under way.
  void stop();

 private:
  enum class State { Queued, Walking, Done, Taken };
  struct Job {
    std::filesystem::path log;
    State state = State::Queued;
    std::unique_ptr<WalkedLog> walked;
  };

  void serve();

  std::filesystem::path dir_;
  std::vector<Job> jobs_;
  std::size_t next_ = 0;    // the next job to walk
  std::size_t turn_ = 0;    // the next job to be taken
  std::size_t window_ = 0;  // how far the walks may run ahead of the turn
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> threads_;
};

}  // namespace korvex
