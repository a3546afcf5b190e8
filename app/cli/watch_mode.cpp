/*
 * Analyses one log anew whenever it changes and keeps a live page beside the report. Watch::run()
 * is a poll() loop over the stop signal, the follower's notices and the opener's end: it works out
 * when to wake, looks at the log, and calls refresh() or logMissing(). refresh() runs a complete
 * analysis, writes the page, shows new problems and plans a retry. The snapshot in analysed_ and
 * the times lastStart_, lastEnd_ and retryAt_ carry the state from one round to the next.
 */
#include "app/cli/watch_mode.h"

#include <poll.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/log_follower.h"
#include "app/cli/opener.h"
#include "app/cli/output.h"
#include "app/cli/stop_signals.h"
#include "io/input_files.h"
#include "io/text_file.h"
#include "report/live_page.h"

namespace korvex {
namespace {

using Clock = std::chrono::steady_clock;
// No time set: after every other.
constexpr Clock::time_point kNever = Clock::time_point::max();

// Notices come in bursts (a write and its close; the two steps of a
// rotation): the log is looked at once they have settled this long.
constexpr Clock::duration kSettle = std::chrono::milliseconds(50);
// While outputs cannot be written the refresh is tried again, less and less
// often, up to this long apart (or one interval, when that is longer).
constexpr Clock::duration kLongestRetry = std::chrono::seconds(30);

// The command line's host for one refresh, keeping its messages for the
// watch, which shows each problem once rather than once per refresh.
class RefreshHost : public CliHost {
 public:
  using CliHost::CliHost;
  void showMessage(const Message& message) override { messages.push_back(message); }
  std::vector<Message> messages;
};

struct Refresh {
  RunOutcome outcome = RunOutcome::LogNotRead;
  std::vector<Message> messages;
  std::size_t eventLines = 0;
  std::size_t players = 0;
  std::filesystem::path report;
  InputFiles inputs;  // the log, by identity: never written over
  Clock::duration took{};
};

// Text and subject together identify a problem, so the same text about another file counts as a
// new one.
std::string messageKey(const Message& message) {
  return message.text + '\n' + message.subject.string();
}

std::string localTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "";
  if (localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string seconds(Clock::duration took) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(took).count());
  return text;
}

Clock::duration toClock(std::chrono::duration<double> interval) {
  return std::chrono::duration_cast<Clock::duration>(interval);
}

class Watch {
 public:
  // The floor keeps the interval above zero: 0.0000000001 seconds truncates to no clock ticks at
  // all, and doubling that for the retries would have no effect.
  explicit Watch(const WatchSettings& settings)
      : settings_(settings),
        interval_(std::max<Clock::duration>(toClock(settings.interval), std::chrono::microseconds(1))),
        follower_(settings.log, settings.forcePolling),
        printer_(quietOptions(settings.host)) {}

  int run(StopSignals& stop);

 private:
  static CliHost::Options quietOptions(CliHost::Options options) {
    options.quiet = true;
    options.open = false;
    return options;
  }

  Refresh analyse();
  void refresh(const LogSnapshot& snapshot);
  void writeLivePage(const Refresh& refresh, std::vector<Message>& problems);
  void showProblems(const std::vector<Message>& problems);
  void logMissing(const LogSnapshot& snapshot);
  void printRefreshLine(const Refresh& refresh, bool complete);
  // The interval counts from the start of a refresh. With 2 s, a run from 10.0 to 10.5 allows the
  // next at 12.0; one from 10 to 13 allows it at 13, so runs do not overlap.
  Clock::time_point earliestRun() const {
    return std::max(lastStart_ + interval_, lastEnd_);
  }
  void say(const Message& message) { printer_.showMessage(message); }
  // Opening is done once: its failure is told at once, not as a refresh's.
  void openFailed(const std::string& reason) {
    // An empty reason means no failure, so callers pass on the results of start() and reap()
    // unchecked.
    if (reason.empty()) return;
    const std::filesystem::path& page = opener_.document();
    say({"Cannot open the live page " + page.string() + ": " + reason, MessageIcon::Stop, page,
         reason});
  }

  // A reference: the settings must outlive the watch.
  const WatchSettings& settings_;
  const Clock::duration interval_;
  LogFollower follower_;
  CliHost printer_;
  Opener opener_;

  LogSnapshot analysed_;  // the log as it stood when the last refresh began
  // Tells a log found missing from the initial value of analysed_, which is Missing too. Without
  // it the first "waiting for the log" message would be swallowed.
  bool lookedOnce_ = false;
  std::vector<std::string> problems_;  // what the last refresh could not do
  bool livePageShown_ = false;
  Clock::time_point lastStart_{};
  Clock::time_point lastEnd_{};
  Clock::time_point retryAt_ = kNever;
  // Refreshes with problems since the last one without; sets how far the retry wait is doubled.
  int retries_ = 0;
};

Refresh Watch::analyse() {
  CliHost::Options options = settings_.host;
  // Filled anew for every refresh, because chooseLog() takes the log out of the host's queue.
  options.logs = {settings_.log};
  options.quiet = true;  // no progress bar between the refresh lines
  options.open = false;  // the live page is opened instead, once
  RefreshHost host(options);
  AnalysisShell shell(host);
  shell.setOutputs(settings_.outputs);
  const Clock::time_point start = Clock::now();
  Refresh refresh;
  refresh.outcome = shell.mnuOpen_Click();
  refresh.took = Clock::now() - start;
  refresh.messages = std::move(host.messages);
  refresh.eventLines = shell.eventLinesLoaded();
  refresh.players = shell.form().List8.count() + shell.form().List9.count();
  refresh.report = shell.lastReport();
  refresh.inputs = shell.inputs();
  return refresh;
}

void Watch::refresh(const LogSnapshot& snapshot) {
  lastStart_ = Clock::now();
  // The snapshot from before the analysis is kept on purpose: lines added while the log is being
  // read make the next look differ, and so lead to another refresh.
  analysed_ = snapshot;
  lookedOnce_ = true;
  Refresh refresh = analyse();
  if (refresh.outcome == RunOutcome::LogNotRead) {
    // Gone between the look and the read: waited for like any missing log.
    const LogSnapshot now = follower_.look();
    if (!now.present()) {
      lastEnd_ = Clock::now();
      logMissing(now);
      return;
    }
  } else {
    writeLivePage(refresh, refresh.messages);
  }
  lastEnd_ = Clock::now();
  showProblems(refresh.messages);
  if (refresh.outcome == RunOutcome::LogNotRead) {
    // Tried again when the log changes, not before: reading it again as it
    // is would fail again.
    retryAt_ = kNever;
    return;
  }
  if (refresh.messages.empty()) {
    retryAt_ = kNever;
    retries_ = 0;
  } else {
    const Clock::duration longest = std::max(interval_, kLongestRetry);
    Clock::duration wait = interval_;
    // With an interval of 2 s the waits are 2, 4, 8, 16 and then 30 s, the doubled 32 being cut to
    // the limit. With an interval of 60 s each wait is 60 s.
    for (int i = 0; i < retries_ && wait < longest; ++i) wait *= 2;
    retryAt_ = lastEnd_ + std::min(wait, longest);
    ++retries_;
  }
  printRefreshLine(refresh, refresh.messages.empty());
}

void Watch::writeLivePage(const Refresh& refresh, std::vector<Message>& problems) {
  if (refresh.report.empty()) return;
  const std::filesystem::path page = livePagePath(refresh.report);
  const auto problem = [&](const std::string& reason) {
    problems.push_back({"Cannot write the live page " + page.string() + ": " + reason,
                        MessageIcon::Stop, page, reason});
  };
  // Never written over the log itself, whatever the names.
  if (const std::filesystem::path* log = refresh.inputs.find(page)) {
    problem("it is the log " + log->string());
    return;
  }
  // Rounded up to whole seconds, so 0.5 gives 1 and not 0; the limit is applied before the cast to
  // int.
  const int refreshSeconds =
      static_cast<int>(std::min(86400.0, std::ceil(settings_.interval.count())));
  AtomicFile file(page);
  file.write(livePageHtml(refresh.report.filename().string(), settings_.log.filename().string(),
                          refreshSeconds));
  // A failure returns before livePageShown_ is set, so a later refresh that succeeds still prints
  // the path and opens the page.
  if (const FileError error = file.commit()) {
    problem(error.reason);
    return;
  }
  if (livePageShown_) return;
  livePageShown_ = true;
  if (settings_.printLivePage) {
    const FileError error = settings_.standardOutputClosed
                                ? FileError{errnoReason(EBADF)}
                                : writeToStandardOutput(printable(page.string()) + "\n");
    if (error) {
      // Said directly instead of being added to problems, which would schedule a retry although
      // the path is printed just once.
      say({"cannot write the live page's path to standard output: " + error.reason,
           MessageIcon::Stop, {}, error.reason});
    }
  }
  // Reports only that the opener could not start; how it ended is collected by reap() in run().
  if (settings_.open) openFailed(opener_.start(page));
}

void Watch::showProblems(const std::vector<Message>& problems) {
  std::vector<std::string> keys;
  for (const Message& message : problems) {
    const std::string key = messageKey(message);
    keys.push_back(key);
    // With A known from the last refresh and A and B now, only B is said. A problem that goes away
    // and comes back later is said again.
    if (std::find(problems_.begin(), problems_.end(), key) == problems_.end()) say(message);
  }
  if (keys.empty() && !problems_.empty()) {
    say({"every output written again", MessageIcon::None, {}, {}});
  }
  problems_ = std::move(keys);
}

void Watch::logMissing(const LogSnapshot& snapshot) {
  // The same absence is announced once; a change from missing to unreachable, or to another
  // reason, is announced again. Must be worked out before analysed_ is overwritten.
  const bool wasMissing = lookedOnce_ && !analysed_.present() && analysed_.sameAs(snapshot);
  // lastStart_ is set by refresh() alone, so its initial value means that the log has not been
  // present so far.
  const bool neverThere = lastStart_ == Clock::time_point{};
  analysed_ = snapshot;
  lookedOnce_ = true;
  retryAt_ = kNever;
  if (wasMissing) return;
  const std::string log = settings_.log.string();
  if (snapshot.state == LogSnapshot::State::Unreachable) {
    say({"Cannot look at the log " + log + ": " + snapshot.reason + "; waiting for it",
         MessageIcon::Stop, settings_.log, snapshot.reason});
  } else if (neverThere) {
    say({"waiting for the log " + log + " to appear", MessageIcon::None, settings_.log, {}});
  } else {
    say({"the log " + log + " is gone; waiting for it to come back", MessageIcon::None,
         settings_.log, {}});
  }
}

void Watch::printRefreshLine(const Refresh& refresh, bool complete) {
  if (settings_.quiet) return;
  std::string line = localTime() + " " + counted(refresh.eventLines, "event line", "event lines") +
                     ", " + counted(refresh.players, "player", "players") + " (" +
                     seconds(refresh.took) + ")";
  if (!complete) line += "; not every output written";
  std::cerr << line << std::endl;
}

int Watch::run(StopSignals& stop) {
  const LogSnapshot first = follower_.look();
  if (first.present()) {
    refresh(first);
  } else {
    logMissing(first);
  }
  const Clock::duration settle = std::min(kSettle, interval_);
  Clock::time_point noticeAt = kNever;  // the first notice since the last look
  Clock::time_point nextLook = Clock::now() + interval_;
  for (;;) {
    Clock::time_point wake = kNever;
    // The settling time counts from the first notice, not the latest, so a log written without
    // pause cannot put off the look forever. kNever is tested first because adding to it would
    // overflow.
    if (noticeAt != kNever) wake = std::max(noticeAt + settle, earliestRun());
    if (follower_.polling()) wake = std::min(wake, nextLook);
    if (retryAt_ != kNever) wake = std::min(wake, std::max(retryAt_, earliestRun()));
    int timeout = -1;
    if (wake != kNever) {
      // Rounded up, since 0.4 ms cut to 0 would make the loop spin until the time came. A time
      // already past gives 0; a wait cut to one day merely wakes early and finds nothing due.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
      timeout = static_cast<int>(std::clamp<long long>(left, 0, 24 * 3600 * 1000));
    }
    // poll() skips negative descriptors, so a source that is not available needs no special case.
    pollfd fds[3] = {{stop.fd(), POLLIN, 0},
                     {follower_.noticeFd(), POLLIN, 0},
                     {opener_.endFd(), POLLIN, 0}};
    const int ready = poll(fds, 3, timeout);
    if (ready < 0 && errno != EINTR) return 1;
    // Checked before any other work, so no refresh begins once a stop has been asked for.
    if ((fds[0].revents & POLLIN) != 0 && stop.take() != 0) return 0;
    // takeNotices() must come before the noticeAt test: with a notice already pending the queue
    // would otherwise stay unread, and poll() would return at once each time.
    if ((fds[1].revents & POLLIN) != 0 && follower_.takeNotices() && noticeAt == kNever) {
      noticeAt = Clock::now();
    }
    // Called in every round without waiting, which also covers an opener that has no descriptor to
    // poll.
    openFailed(opener_.reap());

    const Clock::time_point now = Clock::now();
    const bool looked = follower_.polling() && now >= nextLook;
    const bool noticed = noticeAt != kNever && now >= noticeAt + settle;
    // With no retry planned retryAt_ is kNever, which the clock does not reach.
    const bool retry = now >= retryAt_;
    if (!looked && !noticed && !retry) continue;
    if (looked) nextLook = now + interval_;
    const LogSnapshot snapshot = follower_.look();
    // A notice may leave the log as it was, and then there is nothing to do. A retry goes on
    // regardless, because it is the outputs that failed, not the log that changed.
    if (snapshot.sameAs(analysed_) && !retry) {
      noticeAt = kNever;
      continue;
    }
    // Changed, but the last refresh was too recent: the change waits as a
    // notice does.
    if (now < earliestRun()) {
      // Remembering the change as a notice makes the next wake-up fall on earliestRun(), also when
      // polling found it.
      if (noticeAt == kNever) noticeAt = now;
      continue;
    }
    noticeAt = kNever;
    if (snapshot.present()) {
      refresh(snapshot);
    } else {
      logMissing(snapshot);
    }
  }
}

}  // namespace

int runWatch(const WatchSettings& settings) {
  // Set up before the watch and destroyed after it, so a stop signal is caught during the first
  // refresh too.
  StopSignals stop;
  Watch watch(settings);
  return watch.run(stop);
}

}  // namespace korvex
