// The edit window of every size as a user drives it, offscreen:
//
//   quorvel_edit_window drag    a 500-move drag with the left button across
//                               the 256 grid fitted to a 1920x1080 window,
//                               each move handled and painted before the
//                               next, Windows预览 scrolled to its cell that
//                               shows the 256 image; then the same drag with
//                               the whole grid repainted at every move, the
//                               cost this window avoids
//   quorvel_edit_window open    the window opened over a 14-size icon and
//                               over a 2-size one, alternately, 15 times
//                               each: built, shown, exposed by the platform
//                               and painted
//
// It prints "name value" lines: milliseconds of this thread's CPU and of the
// wall clock (medians, 95th percentiles and maxima), the pixels painted per
// move, and the peak resident memory. A move that paints nothing is an error:
// the figure would not be the window's work.

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "convert/format.h"
#include "end_at_first_expose.h"
#include "icon/image.h"
#include "toolkit/dialogs.h"
#include "ui/edit/sizes_edit_window.h"

namespace {

double nowMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Timing {
  std::vector<double> cpu;
  std::vector<double> wall;
  template <typename Work>
  void measure(Work&& work) {
    const double cpu0 = nowMs(CLOCK_THREAD_CPUTIME_ID);
    const double wall0 = nowMs(CLOCK_MONOTONIC);
    work();
    cpu.push_back(nowMs(CLOCK_THREAD_CPUTIME_ID) - cpu0);
    wall.push_back(nowMs(CLOCK_MONOTONIC) - wall0);
  }
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5))];
}

void print(const std::string& name, const std::vector<double>& values) {
  std::printf("%s_median_ms %.3f\n%s_p95_ms %.3f\n%s_max_ms %.3f\n", name.c_str(), percentile(values, 0.5),
              name.c_str(), percentile(values, 0.95), name.c_str(), *std::max_element(values.begin(), values.end()));
}

// Colourful, opaque images of the sizes given.
icon::Icon iconOf(std::initializer_list<int> sides) {
  icon::Icon icon;
  for (int side : sides) {
    icon::Image image = icon::blankImage(side, side == 256 ? icon::Storage::png : icon::Storage::colour32WithMask);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        icon::setPixel(image, {x, y},
                       {static_cast<std::uint8_t>(x * 255 / side), static_cast<std::uint8_t>(y * 255 / side), 128, 255});
    icon.images.push_back(std::move(image));
  }
  return icon;
}

icon::Icon fullIcon() { return iconOf({16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256}); }

// Answers nothing: the benchmark opens no dialog.
class NoDialogs : public toolkit::Dialogs {
 public:
  toolkit::Answer messageBox(const QString&, toolkit::MessageKind, const QString&) override {
    return toolkit::Answer::no;
  }
  std::optional<QString> chooseFile(const toolkit::FileRequest&) override { return std::nullopt; }
  std::optional<QStringList> chooseFiles(const toolkit::FileRequest&) override { return std::nullopt; }
  std::optional<icon::Colour> chooseColour(icon::Colour) override { return std::nullopt; }
};

// Counts what the grid paints.
class PaintMeter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) pixels += std::int64_t{rect.width()} * rect.height();
      ++paints;
    }
    return false;
  }
  std::int64_t pixels = 0;
  int paints = 0;
};

int drag() {
  NoDialogs dialogs;
  ui::SizesEditWindow window(fullIcon(), convert::Format::multiSize, dialogs, nullptr);
  window.resize(1920, 1080);
  window.show();
  QCoreApplication::processEvents();
  window.selectSize(window.尺寸按钮.size() - 1);
  window.单选框2->click();
  // The worst case for Windows预览: its Start cell at 400 %, which shows
  // the 256 image, in view and redrawn as the drag goes.
  window.Windows预览->horizontalScrollBar()->setValue(window.Windows预览->horizontalScrollBar()->maximum());
  window.Windows预览->verticalScrollBar()->setValue(window.Windows预览->verticalScrollBar()->maximum());
  QCoreApplication::processEvents();
  QWidget* grid = window.网格->surface();
  std::printf("cell_side %d\n", window.网格->cellSide());
  PaintMeter meter;
  grid->installEventFilter(&meter);

  // A path that crosses the grid back and forth, one to three cells a move.
  const auto cellOfMove = [](int move) {
    const double t = move / 500.0;
    return icon::Cell{static_cast<int>(128 + 120 * std::sin(2 * M_PI * 2 * t)),
                      static_cast<int>(128 + 120 * std::sin(2 * M_PI * 3 * t + 1))};
  };
  const auto send = [&](QEvent::Type type, icon::Cell cell, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF at = window.网格->cellRect(cell).center();
    QMouseEvent event(type, at, grid->mapToGlobal(at), button, held, {});
    QApplication::sendEvent(grid, &event);
  };
  const auto run = [&](const char* name, bool wholeGrid) {
    Timing timing;
    std::int64_t pixels = 0;
    send(QEvent::MouseButtonPress, cellOfMove(0), Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    for (int move = 1; move <= 500; ++move) {
      const int paintsBefore = meter.paints;
      const std::int64_t pixelsBefore = meter.pixels;
      timing.measure([&] {
        send(QEvent::MouseMove, cellOfMove(move), Qt::NoButton, Qt::LeftButton);
        if (wholeGrid) grid->update();
        QCoreApplication::processEvents();
      });
      if (meter.paints == paintsBefore && cellOfMove(move) != cellOfMove(move - 1)) {
        std::fprintf(stderr, "move %d painted nothing\n", move);
        std::exit(1);
      }
      pixels += meter.pixels - pixelsBefore;
    }
    send(QEvent::MouseButtonRelease, cellOfMove(500), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    print(std::string(name) + "_cpu", timing.cpu);
    print(std::string(name) + "_wall", timing.wall);
    std::printf("%s_pixels_per_move %lld\n", name, static_cast<long long>(pixels / 500));
  };
  run("drag", false);
  window.尺寸按钮.back()->click();
  run("drag_whole_grid", true);
  std::printf("grid_pixels %d\n", grid->width() * grid->height());
  std::printf("peak_kib %ld\n", bench::statusKib("VmHWM:"));
  return 0;
}

int open() {
  NoDialogs dialogs;
  const icon::Icon fourteen = fullIcon();
  const icon::Icon two = iconOf({16, 32});
  Timing withFourteen;
  Timing withTwo;
  const auto openOver = [&](const icon::Icon& icon, Timing& timing) {
    std::optional<ui::SizesEditWindow> window;
    PaintMeter meter;
    timing.measure([&] {
      window.emplace(icon, convert::Format::multiSize, dialogs, nullptr);
      window->installEventFilter(&meter);
      window->show();
      // Up when the platform has exposed it and its first paint is done.
      while (!(window->windowHandle() && window->windowHandle()->isExposed() && meter.paints > 0))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    window.reset();
    QCoreApplication::processEvents();
  };
  for (int round = 0; round < 16; ++round) {
    openOver(fourteen, withFourteen);
    openOver(two, withTwo);
  }
  // The first round warms the caches, fonts and styles up.
  for (Timing* timing : {&withFourteen, &withTwo}) {
    timing->cpu.erase(timing->cpu.begin());
    timing->wall.erase(timing->wall.begin());
  }
  print("open14_cpu", withFourteen.cpu);
  print("open14_wall", withFourteen.wall);
  print("open2_cpu", withTwo.cpu);
  print("open2_wall", withTwo.wall);
  std::printf("peak_kib %ld\n", bench::statusKib("VmHWM:"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "drag") return drag();
  if (what == "open") return open();
  std::fprintf(stderr, "usage: quorvel_edit_window drag|open\n");
  return 2;
}
