#pragma once
// The second core for large pictures. A reader splits a picture into two
// independent halves (bands of rows, or the stages of a pipeline joined by a
// BytePipe) and runs them with runBoth: the calling thread runs one, a
// worker thread the other.
// The worker lives for that call only, so no thread is ever left running
// once a reader has returned, thrown or refused a file.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace readers {

// Below this many pixels a picture is read on one thread: starting a worker
// and a second decoder costs more than the half of the work it takes.
inline constexpr std::int64_t leastPixelsForTwoThreads = 1 << 20;

// 1 or 2: the threads a reader uses for a picture of `pixels` pixels.
int threadsFor(std::int64_t pixels);

// Makes threadsFor answer `threads` (1 or 2) whatever the size, so tests can
// compare the two ways on small pictures; 0 restores the rule above.
void forceThreads(int threads);

// One half of the work: true when it did its part. It should return soon
// after `stop` is requested.
using Half = std::function<bool(std::stop_token stop)>;

// What the worker's half is to the calling thread's.
enum class WorkerHalf {
  // A part of its own, such as a band of rows: both parts must be done, so
  // the worker is stopped only when the caller's half fails.
  ownPart,
  // The stage that feeds the caller's half through a BytePipe. Once the
  // caller's half has returned, success included, nothing the worker still
  // makes has a taker: it is stopped, and the caller's half alone says
  // whether the work was done.
  feedsCaller,
};

// Runs `first` here and `second` on a worker. The worker is stopped when
// `first` ends as `secondIs` says, and `first` is stopped when `second`
// fails. Returns whether the work was done; an exception from either half
// is rethrown here, after the worker has ended. Nothing when no worker could
// be started, in which case neither half has run.
std::optional<bool> runBoth(const Half& first, const Half& second, WorkerHalf secondIs);

// Bytes from one stage of a pipeline to the next, through a ring of fixed
// size. Each side gives up when the work is stopped or the other side has
// closed its end, so neither can wait for a side that has gone.
class BytePipe {
 public:
  explicit BytePipe(std::size_t capacity) : ring_(capacity) {}

  // Blocks until all of `data` is in; false when the work was stopped or
  // the reading end closed first.
  bool write(const std::uint8_t* data, std::size_t size, const std::stop_token& stop);
  // Blocks until `size` bytes are copied out; false when the writing end
  // closed or the work stopped before they came.
  bool read(std::uint8_t* out, std::size_t size, const std::stop_token& stop);

  enum class End { reading, writing };
  // Closes `end`: no more bytes will come, or none will be taken.
  void close(End end);

  // Closes one end when the half holding it returns, by whatever path.
  class Holder {
   public:
    Holder(BytePipe& pipe, End end) : pipe_(pipe), end_(end) {}
    ~Holder() { pipe_.close(end_); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

   private:
    BytePipe& pipe_;
    End end_;
  };

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::vector<std::uint8_t> ring_;
  std::size_t start_ = 0;
  std::size_t held_ = 0;
  bool writingClosed_ = false;
  bool readingClosed_ = false;
};

}  // namespace readers
