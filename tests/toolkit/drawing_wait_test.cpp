// While the drawing helper draws, the windows go on painting under the busy
// cursor; and drawing leaves the program free of the drawing libraries.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "readers/drawing.h"
#include "toolkit/picture.h"
#include "toolkit/startup.h"

namespace {

using namespace std::chrono_literals;

icon::Bytes document() {
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"/>)";
  return icon::Bytes(svg.begin(), svg.end());
}

TEST(DrawingWait, ASlowHelperLeavesTheEventsProcessedUnderTheBusyCursor) {
  setenv("QUORVEL_DRAW", FAKE_DRAW, 1);
  setenv("FAKE_DRAW_ANSWER", "silent", 1);
  readers::setDrawingLimits({.wallClock = 500ms});
  toolkit::keepPaintingWhileDrawing();
  int ticks = 0;
  int busyTicks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    const QCursor* cursor = QApplication::overrideCursor();
    if (cursor != nullptr && cursor->shape() == Qt::BusyCursor) ++busyTicks;
  });
  timer.start(10);

  EXPECT_FALSE(toolkit::decodePicture(document()));
  timer.stop();
  readers::setWaitingHook(nullptr);
  readers::setDrawingLimits({});
  unsetenv("QUORVEL_DRAW");
  unsetenv("FAKE_DRAW_ANSWER");
  // 500 ms of waiting holds about 50 ticks of 10 ms; a loaded machine fewer.
  EXPECT_GE(ticks, 10);
  EXPECT_EQ(busyTicks, ticks);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(DrawingWait, DrawingLoadsNoDrawingLibraryIntoTheProgram) {
  const auto picture = toolkit::decodePicture(document());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->drawnAt(QSize(40, 20)).size(), QSize(40, 20));
  std::ifstream maps("/proc/self/maps");
  std::string loaded;
  bool sawQt = false;
  for (std::string line; std::getline(maps, line);) {
    sawQt = sawQt || line.find("libQt6Gui") != std::string::npos;
    for (const char* library : {"librsvg", "libheif", "libcairo", "libpango", "libde265", "libdav1d"})
      if (line.find(library) != std::string::npos) loaded = line;
  }
  ASSERT_TRUE(sawQt) << "no libraries in /proc/self/maps";
  EXPECT_EQ(loaded, "");
}

}  // namespace
