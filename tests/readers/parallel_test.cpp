// The two-thread runner the readers split large pictures with: both halves
// run, a failing half stops the other, and no worker outlives the call.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "readers/parallel.h"

namespace {

using readers::runBoth;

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
                           [&](std::stop_token) { second = std::this_thread::get_id(); return true; });
  EXPECT_EQ(ran, std::optional<bool>(true));
  EXPECT_EQ(first, caller);
  EXPECT_NE(second, caller);
}

TEST(RunBoth, AHalfThatFailsStopsTheOther) {
  std::atomic<bool> stopped{false};
  EXPECT_EQ(runBoth([](std::stop_token) { return false; },
                    [&](std::stop_token stop) { stopped = stopArrives(stop); return true; }),
            std::optional<bool>(false));
  EXPECT_TRUE(stopped) << "the worker's half never saw the stop";
  stopped = false;
  EXPECT_EQ(runBoth([&](std::stop_token stop) { stopped = stopArrives(stop); return true; },
                    [](std::stop_token) { return false; }),
            std::optional<bool>(false));
  EXPECT_TRUE(stopped) << "the calling thread's half never saw the stop";
}

TEST(RunBoth, ExceptionsReachTheCallerWithNoThreadLeftRunning) {
  const std::ptrdiff_t before = threadsOfThisProcess();
  std::atomic<bool> stopped{false};
  EXPECT_THROW(runBoth([](std::stop_token) -> bool { throw std::runtime_error("first"); },
                       [&](std::stop_token stop) { stopped = stopArrives(stop); return true; }),
               std::runtime_error);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(threadsOfThisProcess(), before);
  EXPECT_THROW(runBoth([](std::stop_token) { return true; },
                       [](std::stop_token) -> bool { throw std::length_error("second"); }),
               std::length_error);
  EXPECT_EQ(threadsOfThisProcess(), before);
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
