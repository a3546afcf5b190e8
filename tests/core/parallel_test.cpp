// The piece pool: every piece of every batch runs once, within its batch,
// and a piece that throws reaches the caller only after the batch is over.
#include "io/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace korvex {
namespace {

// Many short batches, with pieces that stall at random: a worker that wakes
// late must not run (or count) a piece of a batch that has already returned.
TEST(PiecePool, EveryPieceRunsOnceAndWithinItsBatch) {
  constexpr std::size_t kPieces = 24;
  std::atomic<int> running{0};
  for (int batch = 0; batch < 2000; ++batch) {
    std::vector<std::atomic<int>> runs(kPieces);
    runPieces(kPieces, [&](std::size_t i) {
      running.fetch_add(1);
      if ((i * 7 + static_cast<std::size_t>(batch)) % 11 == 0) std::this_thread::yield();
      if ((i + static_cast<std::size_t>(batch)) % 97 == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      runs[i].fetch_add(1);
      running.fetch_sub(1);
    });
    ASSERT_EQ(running.load(), 0) << "a piece still runs after batch " << batch << " returned";
    for (std::size_t i = 0; i < kPieces; ++i) {
      ASSERT_EQ(runs[i].load(), 1) << "piece " << i << " of batch " << batch;
    }
  }
}

TEST(PiecePool, APieceThatThrowsIsRethrownAfterTheBatchIsOver) {
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> running{0};
    std::atomic<int> started{0};
    bool caught = false;
    try {
      runPieces(64, [&](std::size_t i) {
        running.fetch_add(1);
        started.fetch_add(1);
        if (i == 3) {
          running.fetch_sub(1);
          throw std::runtime_error("piece 3");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        running.fetch_sub(1);
      });
    } catch (const std::runtime_error& error) {
      caught = std::string(error.what()) == "piece 3";
      EXPECT_EQ(running.load(), 0) << "round " << round;
    }
    EXPECT_TRUE(caught) << "round " << round;
    // The pool goes on serving after a failed batch.
    std::atomic<int> after{0};
    runPieces(8, [&](std::size_t) { after.fetch_add(1); });
    EXPECT_EQ(after.load(), 8);
  }
}

TEST(PiecePool, PiecesWithinAPieceRunInOrderOnItsThread) {
  std::vector<std::vector<std::size_t>> inner(4);
  runPieces(4, [&](std::size_t i) {
    const auto self = std::this_thread::get_id();
    runPieces(5, [&](std::size_t j) {
      EXPECT_EQ(std::this_thread::get_id(), self);
      inner[i].push_back(j);
    });
  });
  for (const auto& order : inner) EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

// Tasks beside the caller, many at once, some while pieces run: each runs
// once, what it wrote is there once it is waited for, and what it threw is
// thrown by wait(); one dropped unwaited ends before its object goes.
TEST(BackgroundTask, EachRunsOnceAndIsWaitedFor) {
  for (int round = 0; round < 200; ++round) {
    std::vector<int> written(8, 0);
    std::atomic<int> dropped{0};
    {
      std::vector<std::unique_ptr<BackgroundTask>> tasks;
      for (std::size_t t = 0; t < written.size(); ++t) {
        tasks.push_back(std::make_unique<BackgroundTask>([&written, t] { written[t] += 1; }));
      }
      std::atomic<int> pieces{0};
      runPieces(16, [&](std::size_t) { pieces.fetch_add(1); });
      EXPECT_EQ(pieces.load(), 16);
      for (const auto& task : tasks) task->wait();
      for (std::size_t t = 0; t < written.size(); ++t) ASSERT_EQ(written[t], 1) << "task " << t;
      BackgroundTask unwaited([&] { dropped.fetch_add(1); });
    }
    EXPECT_EQ(dropped.load(), 1) << "round " << round;
    BackgroundTask failing([] { throw std::runtime_error("task failed"); });
    EXPECT_THROW(failing.wait(), std::runtime_error) << "round " << round;
  }
}

// A task of the second lane runs while one of the first is still running:
// here the first waits for it, which on one shared thread would never end.
TEST(BackgroundTask, TasksOfTwoLanesRunBesideEachOther) {
  if (availableCores() < 2) GTEST_SKIP() << "on one core every task runs at once";
  for (int round = 0; round < 20; ++round) {
    std::atomic<bool> secondRan{false};
    BackgroundTask first([&] {
      while (!secondRan.load()) std::this_thread::yield();
    });
    BackgroundTask second([&] { secondRan.store(true); }, 1);
    second.wait();
    first.wait();
    EXPECT_TRUE(secondRan.load());
  }
}

}  // namespace
}  // namespace korvex
