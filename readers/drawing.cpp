// The program's side of the drawing helper (drawing.h): starts quorvel-draw
// with posix_spawn, sends each request, reads its answer before the request's
// deadline, and kills and reaps the helper when its session ends or a request
// fails. Nothing runs in a forked copy
// of this process: the program has several threads, and GLib, librsvg and
// fontconfig are not safe there.
//
// The answer is read as from a hostile file: every length is checked against
// what was asked before anything is allocated for it.

#include "readers/drawing.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "readers/drawing_protocol.h"
#include "readers/readers.h"

extern char** environ;

namespace readers {
namespace {

using Clock = std::chrono::steady_clock;

std::mutex limitsMutex;
DrawingLimits currentLimits;
std::atomic<WaitingHook> currentHook{nullptr};

// Reads the helper's answer as it arrives, checking each picture's header
// against the size asked for before its pixels are given room.
class AnswerReader {
 public:
  AnswerReader(drawing::Kind kind, int minSide, std::span<const RenderSize> sizes)
      : kind_(kind), minSide_(minSide), sizes_(sizes) {}

  // Where the next bytes of the answer go.
  std::span<std::uint8_t> room() { return std::span(target_).subspan(filled_); }

  void received(std::size_t count) {
    filled_ += count;
    if (filled_ < target_.size()) return;
    switch (part_) {
      case Part::head: takeHead(); break;
      case Part::pixels: takePixels(); break;
      case Part::reason: refusal_ = reason_; break;
    }
  }

  bool finished() const { return complete_ == sizes_.size() || refusal_ || broken_; }
  // A refusal of the document, or why the answer itself was refused.
  const std::optional<std::string>& refusal() const { return refusal_; }
  const std::optional<std::string>& broken() const { return broken_; }
  std::vector<Raster>&& pictures() && { return std::move(pictures_); }

 private:
  enum class Part { head, pixels, reason };

  void expect(Part part, std::size_t bytes, std::uint8_t* into) {
    part_ = part;
    target_ = std::span(into, bytes);
    filled_ = 0;
  }

  void expectHead() { expect(Part::head, head_.size(), head_.data()); }

  bool sizeAsked(std::int64_t width, std::int64_t height) const {
    if (!acceptableSize(width, height)) return false;
    const RenderSize asked = sizes_[pictures_.size()];
    if (asked.width != 0) return width == asked.width && height == asked.height;
    // A document at its own size has its shorter side at minSide at most.
    return kind_ != drawing::Kind::svg || minSide_ <= 0 || std::min(width, height) <= minSide_;
  }

  void takeHead() {
    const std::uint32_t width = le::get32(head_.data());
    const std::uint32_t second = le::get32(head_.data() + 4);
    const std::uint32_t pixelKind = le::get32(head_.data() + 8);
    if (width == 0) {
      if (second > drawing::longestReason) {
        broken_ = "a refusal of " + std::to_string(second) + " bytes";
        return;
      }
      if (second == 0) refusal_ = "refused without a reason";
      reason_.resize(second);
      expect(Part::reason, reason_.size(), reinterpret_cast<std::uint8_t*>(reason_.data()));
      return;
    }
    if (!sizeAsked(width, second)) {
      broken_ = "drawn at a size not asked for";
      return;
    }
    if (pixelKind != drawing::opaqueAnswer && pixelKind != drawing::alphaAnswer) {
      broken_ = "an unknown kind of pixels";
      return;
    }
    Raster& picture = pictures_.emplace_back();
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(second);
    picture.kind = pixelKind == drawing::opaqueAnswer ? PixelKind::Opaque : PixelKind::Alpha;
    picture.argb.resize(static_cast<std::size_t>(width) * second);
    expect(Part::pixels, picture.argb.size() * 4, reinterpret_cast<std::uint8_t*>(picture.argb.data()));
  }

  void takePixels() {
    Raster& picture = pictures_.back();
    for (std::uint32_t& pixel : picture.argb) pixel = le::get32(reinterpret_cast<const std::uint8_t*>(&pixel));
    if (picture.kind == PixelKind::Opaque &&
        !std::ranges::all_of(picture.argb, [](std::uint32_t p) { return p >> 24 == 0xFF; })) {
      broken_ = "transparent pixels in an opaque picture";
      return;
    }
    ++complete_;
    expectHead();
  }

  drawing::Kind kind_;
  int minSide_;
  std::span<const RenderSize> sizes_;
  std::array<std::uint8_t, drawing::answerHeadBytes> head_{};
  std::string reason_;
  std::vector<Raster> pictures_;
  std::optional<std::string> refusal_;
  std::optional<std::string> broken_;
  Part part_ = Part::head;
  std::span<std::uint8_t> target_{head_};
  std::size_t filled_ = 0;
  std::size_t complete_ = 0;  // pictures whose pixels have all come
};

// Calls the waiting hook every waitingHookInterval, and once at the end if
// it was called at all.
class Waiting {
 public:
  Waiting() : hook_(currentHook.load()), next_(Clock::now() + waitingHookInterval) {}
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
  ~Waiting() {
    if (called_) hook_(WaitingStep::ended);
  }

  void tick() {
    if (hook_ == nullptr || Clock::now() < next_) return;
    hook_(called_ ? WaitingStep::goesOn : WaitingStep::begun);
    called_ = true;
    next_ = Clock::now() + waitingHookInterval;
  }

 private:
  WaitingHook hook_;
  Clock::time_point next_;
  bool called_ = false;
};

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, waitingHookInterval.count()));
}

// Waits for the helper to end until the deadline, then kills it. Its status.
int reap(pid_t helper, Clock::time_point deadline, Waiting& waiting) {
  int status = 0;
  while (Clock::now() < deadline) {
    const pid_t ended = waitpid(helper, &status, WNOHANG);
    if (ended == helper) return status;
    if (ended < 0 && errno != EINTR) return status;
    waiting.tick();
    usleep(2000);
  }
  kill(helper, SIGKILL);
  while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void killAndReap(pid_t helper) {
  kill(helper, SIGKILL);
  int status = 0;
  while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
  }
}

// The request's head: what readers/drawing_protocol.h says, with the
// document's length (0 when the helper has the document already).
std::vector<std::uint8_t> requestHead(drawing::Kind kind, int minSide, std::span<const RenderSize> sizes,
                                      std::size_t documentLength) {
  std::vector<std::uint8_t> head;
  const auto append = [&](std::uint32_t value) {
    const auto bytes = drawing::words<1>({value});
    head.insert(head.end(), bytes.begin(), bytes.end());
  };
  append(static_cast<std::uint32_t>(kind));
  append(static_cast<std::uint32_t>(std::max(minSide, 0)));
  append(static_cast<std::uint32_t>(sizes.size()));
  for (const RenderSize& size : sizes) {
    append(static_cast<std::uint32_t>(size.width));
    append(static_cast<std::uint32_t>(size.height));
  }
  append(static_cast<std::uint32_t>(documentLength));
  return head;
}

Decoded single(Result<std::vector<Raster>> drawn) {
  if (!drawn) return drawn.refusal();
  return std::move(drawn->front());
}

}  // namespace

DrawingLimits drawingLimits() {
  const std::lock_guard lock(limitsMutex);
  return currentLimits;
}

void setDrawingLimits(const DrawingLimits& limits) {
  const std::lock_guard lock(limitsMutex);
  currentLimits = limits;
}

void setWaitingHook(WaitingHook hook) { currentHook = hook; }

bool DrawingSession::start(const DrawingLimits& limits) {
  // One socket is the helper's standard input and output. A socket, not a
  // pipe: sending to a helper that has gone fails instead of raising SIGPIPE.
  std::array<int, 2> ends{};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) return false;
  // The helper starts clean: the socket and standard error its only files,
  // no signal blocked or ignored whatever this thread or Qt has set.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const std::string path = drawingHelperPath();
  const std::string processor = std::to_string(limits.processorSeconds);
  const std::string memory = std::to_string(limits.memoryBytes);
  std::array<char*, 6> argv{const_cast<char*>(path.c_str()), const_cast<char*>("--processor-seconds"),
                            const_cast<char*>(processor.c_str()), const_cast<char*>("--memory-bytes"),
                            const_cast<char*>(memory.c_str()), nullptr};
  pid_t helper = 0;
  const int spawned = posix_spawn(&helper, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (spawned != 0) {
    ::close(ends[0]);
    return false;
  }
  helper_ = helper;
  socket_ = ends[0];
  fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
  requests_ = 0;
  processorSeconds_ = limits.processorSeconds;
  return true;
}

void DrawingSession::close() {
  if (socket_ >= 0) ::close(socket_);
  if (helper_ > 0) killAndReap(helper_);
  socket_ = -1;
  helper_ = 0;
}

Result<std::vector<Raster>> DrawingSession::draw(drawing::Kind kind, ByteView document, int minSide,
                                                 std::span<const RenderSize> sizes) {
  if (sizes.empty() || sizes.size() > drawing::mostSizes) return refuse("too many sizes asked for");
  if (document.empty()) return refuse("empty file");
  if (document.size() > drawing::largestDocument) return refuse("file too large");
  const std::unique_lock serving(busy_, std::try_to_lock);
  if (!serving.owns_lock()) {
    DrawingSession own;
    return own.draw(kind, document, minSide, sizes);
  }
  // A helper that has said anything between requests, or closed its end,
  // has gone or gone wrong; one that has served its share of requests has
  // used up its processor time.
  pollfd idle{socket_, POLLIN, 0};
  if (helper_ > 0 && (requests_ == drawing::mostRequests || poll(&idle, 1, 0) != 0)) close();
  auto drawn = request(kind, document, minSide, sizes);
  if (!drawn) close();
  return drawn;
}

Result<std::vector<Raster>> DrawingSession::request(drawing::Kind kind, ByteView document, int minSide,
                                                    std::span<const RenderSize> sizes) {
  const DrawingLimits limits = drawingLimits();
  if (helper_ == 0 && !start(limits)) return refuse("no drawing helper at " + drawingHelperPath());
  const std::vector<std::uint8_t> head = requestHead(kind, minSide, sizes, requests_ == 0 ? document.size() : 0);
  std::array<ByteView, 2> unsent{ByteView(head), requests_ == 0 ? document : ByteView()};
  ++requests_;

  const Clock::time_point deadline = Clock::now() + limits.wallClock;
  Waiting waiting;
  AnswerReader answer(kind, minSide, sizes);
  bool ended = false;  // the helper closed its end
  while (!answer.finished() && !ended && Clock::now() < deadline) {
    const auto sending = std::ranges::find_if(unsent, [](ByteView part) { return !part.empty(); });
    pollfd wanted{socket_, static_cast<short>(POLLIN | (sending != unsent.end() ? POLLOUT : 0)), 0};
    const int ready = poll(&wanted, 1, millisecondsUntil(deadline));
    waiting.tick();
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if ((wanted.revents & POLLOUT) != 0 && sending != unsent.end()) {
      const ssize_t sent = send(socket_, sending->data(), sending->size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) *sending = sending->subspan(static_cast<std::size_t>(sent));
      // A helper that stopped reading may still answer; it is waited for.
      if (sent < 0 && errno != EAGAIN && errno != EINTR) unsent = {};
    }
    if ((wanted.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const std::span<std::uint8_t> room = answer.room();
      const ssize_t got = recv(socket_, room.data(), room.size(), MSG_DONTWAIT);
      if (got > 0) answer.received(static_cast<std::size_t>(got));
      else if (got == 0 || (errno != EAGAIN && errno != EINTR)) ended = true;
    }
  }

  if (answer.broken()) return refuse("broken answer from the drawing helper: " + *answer.broken());
  if (answer.refusal()) return refuse(*answer.refusal());
  // Every picture has come: the helper waits for the next request.
  if (answer.finished()) return std::move(answer).pictures();
  const std::string late = "still drawing after " + std::to_string(limits.wallClock.count()) + " ms";
  if (!ended) return refuse(late);
  // Its answer broke off: it has ended, or will, and its status says why.
  ::close(socket_);
  socket_ = -1;
  const int status = reap(std::exchange(helper_, 0), deadline, waiting);
  if (Clock::now() >= deadline) return refuse(late);
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
    return refuse("more than " + std::to_string(processorSeconds_) + " s of processor time to draw");
  return refuse("answer cut short, helper status " + std::to_string(status));
}

Decoded DrawingSession::readSvg(ByteView document, int minSide) {
  constexpr RenderSize ownSize{0, 0};
  return single(draw(drawing::Kind::svg, document, minSide, std::span(&ownSize, 1)));
}

Result<std::vector<Raster>> DrawingSession::renderSvgSizes(ByteView document, std::span<const RenderSize> sizes) {
  for (const RenderSize& size : sizes)
    if (!acceptableSize(size.width, size.height)) return refuse("size out of range");
  return draw(drawing::Kind::svg, document, 0, sizes);
}

Decoded DrawingSession::readHeif(ByteView document, int minSide) {
  constexpr RenderSize ownSize{0, 0};
  return single(draw(drawing::Kind::heif, document, minSide, std::span(&ownSize, 1)));
}

std::string drawingHelperPath() {
  if (const char* chosen = std::getenv("QUORVEL_DRAW"); chosen != nullptr && *chosen != '\0') return chosen;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path installed = self.parent_path() / QUORVEL_DRAW_FROM_BINDIR;
    if (access(installed.c_str(), X_OK) == 0) return installed.lexically_normal();
  }
  return QUORVEL_DRAW_BUILD_PATH;
}

Decoded readSvg(ByteView bytes, int minSide) { return DrawingSession().readSvg(bytes, minSide); }

Decoded renderSvg(ByteView bytes, int width, int height) {
  const RenderSize size{width, height};
  return single(renderSvgSizes(bytes, std::span(&size, 1)));
}

Result<std::vector<Raster>> renderSvgSizes(ByteView bytes, std::span<const RenderSize> sizes) {
  return DrawingSession().renderSvgSizes(bytes, sizes);
}

Decoded readHeif(ByteView bytes, int minSide) { return DrawingSession().readHeif(bytes, minSide); }

}  // namespace readers
