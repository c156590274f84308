/*
 * Picks one or two threads per picture, runs two halves of a reader on the caller and a worker
 * thread, and passes bytes between them through a ring buffer. runBoth shares one stop_source
 * between the halves: a failing half requests a stop so the other returns, and the worker is
 * joined when its jthread leaves scope, before any exception it stored is rethrown. BytePipe's
 * write and read copy contiguous pieces under one mutex and notify after each piece, so each side
 * wakes as room or bytes appear.
 */
#include "readers/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

namespace readers {
namespace {

// Zero means no override; forceThreads clamps anything else to 1 or 2.
std::atomic<int> forcedThreads{0};

}  // namespace

int threadsFor(std::int64_t pixels) {
  if (const int forced = forcedThreads.load(std::memory_order_relaxed); forced != 0) return forced;
  if (pixels < leastPixelsForTwoThreads) return 1;
  return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

void forceThreads(int threads) { forcedThreads.store(std::clamp(threads, 0, 2), std::memory_order_relaxed); }

std::optional<bool> runBoth(const Half& first, const Half& second, WorkerHalf secondIs) {
  std::stop_source stop;
  bool firstDone = false;
  bool secondDone = false;
  std::exception_ptr secondError;
  {
    std::jthread worker;
    try {
      worker = std::jthread([&] {
        try {
          secondDone = second(stop.get_token());
        } catch (...) {
          secondError = std::current_exception();
        }
        if (!secondDone) stop.request_stop();
      });
    } catch (const std::system_error&) {
      // No thread was started, so neither half ran and the caller can read on one thread instead.
      return std::nullopt;
    }
    try {
      firstDone = first(stop.get_token());
    } catch (...) {
      stop.request_stop();
      throw;  // the worker is joined on the way out
    }
    if (!firstDone || secondIs == WorkerHalf::feedsCaller) stop.request_stop();
  }
  // Read only after the block above has joined the worker.
  if (secondError) std::rethrow_exception(secondError);
  return firstDone && (secondDone || secondIs == WorkerHalf::feedsCaller);
}

bool BytePipe::write(const std::uint8_t* data, std::size_t size, const std::stop_token& stop) {
  while (size > 0) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait(lock, stop, [&] { return held_ < ring_.size() || readingClosed_; }) || readingClosed_)
      return false;
    const std::size_t end = (start_ + held_) % ring_.size();
    // The piece stops at the ring's end: capacity 8, start 6, held 1 gives end 7 and at most 1
    // byte; the next pass wraps to 0.
    const std::size_t count = std::min({size, ring_.size() - held_, ring_.size() - end});
    std::memcpy(ring_.data() + end, data, count);
    held_ += count;
    data += count;
    size -= count;
    changed_.notify_all();
  }
  return true;
}

void BytePipe::close(End end) {
  const std::lock_guard lock(mutex_);
  (end == End::reading ? readingClosed_ : writingClosed_) = true;
  changed_.notify_all();
}

bool BytePipe::read(std::uint8_t* out, std::size_t size, const std::stop_token& stop) {
  while (size > 0) {
    std::unique_lock lock(mutex_);
    // Bytes still held after the writer closes are drained first; false only once none are left.
    if (!changed_.wait(lock, stop, [&] { return held_ > 0 || writingClosed_; }) || held_ == 0) return false;
    const std::size_t count = std::min({size, held_, ring_.size() - start_});
    std::memcpy(out, ring_.data() + start_, count);
    start_ = (start_ + count) % ring_.size();
    held_ -= count;
    out += count;
    size -= count;
    changed_.notify_all();
  }
  return true;
}

}  // namespace readers
