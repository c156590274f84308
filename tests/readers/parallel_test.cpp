// The two-thread runner the readers split large pictures with: both halves
// run, a failing half stops the other, a feeding worker is stopped once the
// caller's half has returned, and no worker outlives the call; and the byte
// pipe between two stages, whose sides never wait for one that has gone.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

#include "readers/parallel.h"

namespace {

using readers::Half;
using readers::runBoth;
using readers::WorkerHalf;

std::ptrdiff_t threadsOfThisProcess() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return std::distance(begin(tasks), end(tasks));
}

// Waits for the other half to give up, at most long enough to fail a test
// instead of hanging it.
bool stopArrives(const std::stop_token& stop) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!stop.stop_requested()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(RunBoth, RunsTheSecondHalfOnAnotherThread) {
  const auto caller = std::this_thread::get_id();
  std::thread::id first, second;
  const auto ran = runBoth([&](std::stop_token) { first = std::this_thread::get_id(); return true; },
                           [&](std::stop_token) { second = std::this_thread::get_id(); return true; },
                           WorkerHalf::ownPart);
  EXPECT_EQ(ran, std::optional<bool>(true));
  EXPECT_EQ(first, caller);
  EXPECT_NE(second, caller);
}

TEST(RunBoth, AHalfThatFailsStopsTheOther) {
  for (const WorkerHalf worker : {WorkerHalf::ownPart, WorkerHalf::feedsCaller}) {
    SCOPED_TRACE(worker == WorkerHalf::ownPart ? "a part of its own" : "feeding the caller");
    std::atomic<bool> stopped{false};
    EXPECT_EQ(runBoth([](std::stop_token) { return false; },
                      [&](std::stop_token stop) { stopped = stopArrives(stop); return true; }, worker),
              std::optional<bool>(false));
    EXPECT_TRUE(stopped) << "the worker's half never saw the stop";
    stopped = false;
    // A stopped stage has not done its part.
    EXPECT_EQ(runBoth([&](std::stop_token stop) { stopped = stopArrives(stop); return !stopped; },
                      [](std::stop_token) { return false; }, worker),
              std::optional<bool>(false));
    EXPECT_TRUE(stopped) << "the calling thread's half never saw the stop";
  }
}

TEST(RunBoth, ExceptionsReachTheCallerWithNoThreadLeftRunning) {
  const std::ptrdiff_t before = threadsOfThisProcess();
  std::atomic<bool> stopped{false};
  EXPECT_THROW(runBoth([](std::stop_token) -> bool { throw std::runtime_error("first"); },
                       [&](std::stop_token stop) { stopped = stopArrives(stop); return true; }, WorkerHalf::ownPart),
               std::runtime_error);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(threadsOfThisProcess(), before);
  EXPECT_THROW(runBoth([](std::stop_token) { return true; },
                       [](std::stop_token) -> bool { throw std::length_error("second"); }, WorkerHalf::ownPart),
               std::length_error);
  EXPECT_EQ(threadsOfThisProcess(), before);
}

// The caller's half succeeds while the worker's still runs: a band of its
// own is still needed and must finish, a feeding stage is not.
TEST(RunBoth, TheCallersSuccessStopsAFeedingWorkerOnly) {
  std::atomic<bool> firstReturning{false};
  std::atomic<bool> stoppedAfterIt{false};
  const Half firstSucceeds = [&](std::stop_token) {
    firstReturning = true;
    return true;
  };
  const Half secondWaits = [&](std::stop_token stop) {
    while (!firstReturning) std::this_thread::yield();
    // Long enough for a stop to arrive, bounded for the band that gets none.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!stop.stop_requested() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stoppedAfterIt = stop.stop_requested();
    return !stoppedAfterIt;
  };
  EXPECT_EQ(runBoth(firstSucceeds, secondWaits, WorkerHalf::ownPart), std::optional<bool>(true));
  EXPECT_FALSE(stoppedAfterIt) << "a band of the worker's own was stopped by the caller's success";

  firstReturning = false;
  EXPECT_EQ(runBoth(firstSucceeds, [&](std::stop_token stop) {
              while (!firstReturning) std::this_thread::yield();
              stoppedAfterIt = stopArrives(stop);
              return false;  // what a stopped stage says: the caller's success still stands
            }, WorkerHalf::feedsCaller),
            std::optional<bool>(true));
  EXPECT_TRUE(stoppedAfterIt) << "the feeding worker never saw the stop";

  // A band the worker could not finish fails the whole, whoever ended first.
  EXPECT_EQ(runBoth(firstSucceeds, [](std::stop_token) { return false; }, WorkerHalf::ownPart),
            std::optional<bool>(false));
}

// Runs `work` on a thread of its own and waits for it at most `limit`. A
// thread still running then is stuck for good and cannot be joined, so the
// test program ends with a message rather than hanging.
void finishOrAbort(std::chrono::seconds limit, const char* what, const std::function<void()>& work) {
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  if (done.wait_for(limit) == std::future_status::timeout) {
    std::fprintf(stderr, "%s: still running after %lld s\n", what, static_cast<long long>(limit.count()));
    std::abort();
  }
  runner.join();
  done.get();
}

const std::vector<std::uint8_t> kSixteenBytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A writer filling a ring of 4 with a stop that never comes: only the
// reader's leaving can wake it.
TEST(BytePipe, AWriterWaitingForRoomGivesUpWhenTheReaderHasGone) {
  readers::BytePipe pipe(4);
  bool written = true;
  std::thread writer([&] { written = pipe.write(kSixteenBytes.data(), kSixteenBytes.size(), std::stop_token{}); });
  std::uint8_t two[2] = {};
  {
    const readers::BytePipe::Holder reading(pipe, readers::BytePipe::End::reading);
    ASSERT_TRUE(pipe.read(two, 2, std::stop_token{}));
    EXPECT_EQ(two[1], 2);
  }
  finishOrAbort(std::chrono::seconds(20), "the writer waiting for room the gone reader will never make",
                              [&] { writer.join(); });
  EXPECT_FALSE(written) << "a write the reader never took counted as done";
  EXPECT_FALSE(pipe.write(kSixteenBytes.data(), 1, std::stop_token{})) << "a later write waited or succeeded";
}

TEST(BytePipe, TheReaderGetsWhatWasWrittenBeforeTheWriterClosed) {
  readers::BytePipe pipe(32);
  {
    const readers::BytePipe::Holder writing(pipe, readers::BytePipe::End::writing);
    ASSERT_TRUE(pipe.write(kSixteenBytes.data(), 10, std::stop_token{}));
  }
  std::uint8_t out[16] = {};
  EXPECT_TRUE(pipe.read(out, 10, std::stop_token{}));
  EXPECT_EQ(out[9], 10);
  EXPECT_FALSE(pipe.read(out, 1, std::stop_token{})) << "read past what the closed writer gave";
}

TEST(ThreadsFor, OneThreadBelowAMegapixelUnlessForced) {
  EXPECT_EQ(readers::threadsFor(readers::leastPixelsForTwoThreads - 1), 1);
  EXPECT_EQ(readers::threadsFor(24'000'000), std::thread::hardware_concurrency() >= 2 ? 2 : 1);
  readers::forceThreads(2);
  EXPECT_EQ(readers::threadsFor(1), 2);
  readers::forceThreads(1);
  EXPECT_EQ(readers::threadsFor(24'000'000), 1);
  readers::forceThreads(0);
  EXPECT_EQ(readers::threadsFor(1), 1);
}

}  // namespace
