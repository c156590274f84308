#pragma once
// The drawing helper: SVG and HEIC/AVIF are drawn by quorvel-draw (drawing/),
// a program of its own started for each picture, so that the libraries that
// draw them (librsvg, cairo, pango, libheif and its codecs) are never loaded
// by this one, and a document that asks for endless work or memory costs a
// process that is killed, not the window.
//
// readSvg, renderSvg, renderSvgSizes and readHeif (readers.h) go through it.
// These are its settings, for the toolkit and for tests.

#include <chrono>
#include <cstdint>
#include <string>

namespace readers {

struct DrawingLimits {
  // Processor time the helper may use; it is stopped by the kernel after it.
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

// The helper started: $QUORVEL_DRAW when set, else quorvel-draw where the
// installation puts it beside this program (../libexec/quorvel), else the
// one in the build tree this program was built in.
std::string drawingHelperPath();

}  // namespace readers
