#pragma once
// The drawing helper: SVG and HEIC/AVIF are drawn by quorvel-draw (drawing/),
// a program of its own started for each picture, so that the libraries that
// draw them (librsvg, cairo, pango, libheif and its codecs) are never loaded
// by this one, and a document that asks for endless work or memory costs a
// process that is killed, not the window.
//
// readSvg, renderSvg, renderSvgSizes and readHeif (readers.h) start a helper
// for the one call; a DrawingSession keeps one for every call about the same
// document. These are its settings, for the toolkit and for tests.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>

#include "readers/readers.h"

namespace readers {

namespace drawing {
enum class Kind : std::uint32_t;
}

// Limits of each request; a helper keeps the processor and memory limits it
// was started with.
struct DrawingLimits {
  // Processor time a request may use (up to a second more: the kernel counts
  // whole seconds); the helper is stopped by the kernel after it.
  int processorSeconds = 3;
  // Memory the helper may take for data on top of what it had on starting.
  std::uint64_t memoryBytes = 512ull * 1024 * 1024;
  // After this the program kills the helper, whatever it has sent: a helper
  // that waits instead of working uses no processor time.
  std::chrono::milliseconds wallClock = std::chrono::seconds(30);
};

DrawingLimits drawingLimits();
void setDrawingLimits(const DrawingLimits& limits);

// Called on the waiting thread about every waitingHookInterval while a
// helper draws: `begun` the first time in a wait, `goesOn` after, and
// `ended` once the wait is over, if it was called at all. The toolkit's hook
// keeps the windows painting under the busy cursor.
enum class WaitingStep { begun, goesOn, ended };
using WaitingHook = void (*)(WaitingStep step);
inline constexpr auto waitingHookInterval = std::chrono::milliseconds(15);
void setWaitingHook(WaitingHook hook);

// One helper for one document: started by the first request, it serves every
// later one (a picture's decode, its preview, each conversion's sizes) and is
// killed and reaped when the session ends. A request that fails or runs out
// of time ends it too: the next request starts a new helper. Every request
// of a session must be about the same document, of the same kind.
//
// A session serves one request at a time; a request made while another is
// under way (from another thread, or from the events the waiting hook
// processes) is served by a helper of its own.
class DrawingSession {
 public:
  DrawingSession() = default;
  ~DrawingSession() { close(); }
  DrawingSession(const DrawingSession&) = delete;
  DrawingSession& operator=(const DrawingSession&) = delete;

  Decoded readSvg(ByteView document, int minSide = 0);
  Result<std::vector<Raster>> renderSvgSizes(ByteView document, std::span<const RenderSize> sizes);
  Decoded readHeif(ByteView document, int minSide = 0);

 private:
  Result<std::vector<Raster>> draw(drawing::Kind kind, ByteView document, int minSide,
                                   std::span<const RenderSize> sizes);
  Result<std::vector<Raster>> request(drawing::Kind kind, ByteView document, int minSide,
                                      std::span<const RenderSize> sizes);
  bool start(const DrawingLimits& limits);
  // Kills and reaps the helper, if one runs.
  void close();

  std::mutex busy_;
  pid_t helper_ = 0;
  int socket_ = -1;
  std::uint32_t requests_ = 0;  // sent to this helper
  int processorSeconds_ = 0;     // its budget per request
};

// The helper started: $QUORVEL_DRAW when set, else quorvel-draw where the
// installation puts it beside this program (../libexec/quorvel), else the
// one in the build tree this program was built in.
std::string drawingHelperPath();

}  // namespace readers
