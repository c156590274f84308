// The zoomable cell grid and the thumbnail buttons of the edit window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "toolkit/cell_grid.h"
#include "toolkit/thumbnail_button.h"

namespace {

using icon::Cell;
using toolkit::CellGrid;

constexpr QRgb blue = qRgb(0, 0, 255);
constexpr QRgb red = qRgb(255, 0, 0);
constexpr QRgb gridLine = qRgb(128, 160, 128);

QImage filled(int side, QRgb colour) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The colour of a logical pixel in a grab, on a screen of any scale: the
// device pixel under its centre.
QRgb logicalPixel(const QImage& grabbed, QPoint point) {
  const qreal scale = grabbed.devicePixelRatio();
  return grabbed.pixel(static_cast<int>((point.x() + 0.5) * scale), static_cast<int>((point.y() + 0.5) * scale));
}

QRgb shownAt(QWidget* widget, QPoint point) { return logicalPixel(widget->grab().toImage(), point); }

// Everything a widget repaints, from its paint events.
class PaintLog : public QObject {
 public:
  explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// A grid alone in a window of the given size, shown.
struct Shown {
  QWidget window;
  CellGrid* grid;
  Shown(QSize size, int side) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    grid = new CellGrid(&window, "grid", "网格");
    layout->addWidget(grid);
    grid->setCells(filled(side, blue));
    window.resize(size);
    window.show();
  }
  QRect inViewport(Cell cell) const {
    return grid->cellRect(cell).translated(grid->surface()->mapTo(grid->viewport(), QPoint()));
  }
};

TEST(CellGrid, FittingCellSideIsTheLargestThatFitsWithTheClosingLine) {
  struct Case {
    QSize view;
    int side, expected;
  };
  for (const Case& c : {Case{{17, 17}, 16, 1}, Case{{33, 33}, 16, 2}, Case{{32, 900}, 16, 1}, Case{{900, 33}, 16, 2},
                        Case{{481, 600}, 48, 10}, Case{{480, 600}, 48, 9}, Case{{49, 49}, 48, 1},
                        Case{{1025, 1025}, 256, 4}, Case{{1920, 1024}, 256, 3}, Case{{5, 5}, 256, 1},
                        Case{{0, 0}, 48, 1}})
    EXPECT_EQ(toolkit::fittingCellSide(c.view, c.side), c.expected) << c.view.width() << "x" << c.view.height()
                                                                    << " side " << c.side;
}

TEST(CellGrid, ZoomStepsFollowTheTableAndStopAtTheEnds) {
  struct Case {
    int from, in, out;
  };
  for (const Case& c : {Case{1, 2, 1}, Case{4, 5, 3}, Case{6, 8, 5}, Case{7, 8, 6}, Case{33, 40, 32},
                        Case{112, 128, 96}, Case{128, 128, 112}}) {
    EXPECT_EQ(toolkit::zoomedIn(c.from), c.in) << c.from;
    EXPECT_EQ(toolkit::zoomedOut(c.from), c.out) << c.from;
  }
}

TEST(CellGrid, FitsTheViewCentredAtEverySize) {
  Shown shown({400, 300}, 48);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window)) << "the window was never shown";
  for (const QSize size : {QSize(400, 300), QSize(900, 700), QSize(300, 900), QSize(120, 120), QSize(60, 60)}) {
    shown.window.resize(size);
    QApplication::processEvents();
    const QRect view = shown.grid->viewport()->rect();
    const int k = shown.grid->cellSide();
    const int shortest = std::min(view.width(), view.height());
    EXPECT_LE(48 * k + 1, shortest) << size.width() << "x" << size.height();
    EXPECT_GT(48 * (k + 1) + 1, shortest) << size.width() << "x" << size.height();
    EXPECT_EQ(shown.grid->surface()->size(), QSize(48 * k + 1, 48 * k + 1));
    const QPoint offCentre = shown.grid->surface()->geometry().center() - view.center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << size.width() << "x" << size.height();
  }
}

TEST(CellGrid, ZoomKeepsTheMarkerInViewAndTheAnchorInPlace) {
  Shown shown({300, 300}, 48);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window)) << "the window was never shown";
  const Cell corner{46, 45};
  shown.grid->setMarker(corner);
  const int fitted = shown.grid->cellSide();
  for (int step = 0; step < 6; ++step) {
    shown.grid->zoomIn();
    EXPECT_TRUE(shown.grid->viewport()->rect().contains(shown.inViewport(corner)))
        << "zoomed in to " << shown.grid->cellSide();
  }
  EXPECT_FALSE(shown.grid->fitsView());
  EXPECT_GE(shown.grid->cellSide(), 20);

  // Ctrl+wheel over a cell keeps that cell under the pointer.
  const Cell pointed{40, 40};
  const QPoint before = shown.inViewport(pointed).center();
  const QPointF onSurface = shown.grid->cellRect(pointed).center();
  QWheelEvent wheel(onSurface, shown.grid->surface()->mapToGlobal(onSurface), {}, {0, 120}, Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(shown.grid->surface(), &wheel);
  EXPECT_LE((shown.inViewport(pointed).center() - before).manhattanLength(), 2);

  for (int step = 0; step < 12; ++step) {
    shown.grid->zoomOut();
    EXPECT_TRUE(shown.grid->viewport()->rect().contains(shown.inViewport(corner)))
        << "zoomed out to " << shown.grid->cellSide();
  }
  EXPECT_EQ(shown.grid->cellSide(), 1);
  shown.grid->zoomToFit();
  EXPECT_TRUE(shown.grid->fitsView());
  EXPECT_EQ(shown.grid->cellSide(), fitted);
}

TEST(CellGrid, PressesReportTheCellAndNothingOffTheCells) {
  Shown shown({300, 300}, 16);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window)) << "the window was never shown";
  QWidget* surface = shown.grid->surface();
  QSignalSpy pressed(shown.grid, &CellGrid::pressed);
  QSignalSpy moved(shown.grid, &CellGrid::moved);
  QTest::mousePress(surface, Qt::RightButton, Qt::ShiftModifier, shown.grid->cellRect({3, 15}).center());
  ASSERT_EQ(pressed.size(), 1);
  EXPECT_EQ(pressed[0][0].value<Cell>(), (Cell{3, 15}));
  EXPECT_EQ(pressed[0][1].value<Qt::MouseButton>(), Qt::RightButton);
  EXPECT_EQ(pressed[0][2].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
  QTest::mouseRelease(surface, Qt::RightButton);

  const int closingLine = 16 * shown.grid->cellSide();
  QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(closingLine, 5));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(closingLine, 5));
  // The mouse grabbed by a press elsewhere: moves off the surface still arrive.
  QMouseEvent outside(QEvent::MouseMove, QPointF(-3, 5), surface->mapToGlobal(QPointF(-3, 5)), Qt::NoButton,
                      Qt::LeftButton, {});
  QApplication::sendEvent(surface, &outside);
  EXPECT_EQ(pressed.size(), 1) << "a press off the cells reported a cell";
  ASSERT_FALSE(moved.isEmpty());
  EXPECT_FALSE(moved.last()[0].value<std::optional<Cell>>().has_value());
  EXPECT_EQ(moved.last()[1].value<Qt::MouseButtons>(), Qt::LeftButton);
}

TEST(CellGrid, ChangingACellRepaintsThatCellAlone) {
  Shown shown({500, 500}, 48);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window)) << "the window was never shown";
  PaintLog log(shown.grid->surface());
  QApplication::processEvents();
  log.painted = {};
  const Cell cell{20, 31};
  shown.grid->setCell(cell, red);
  QApplication::processEvents();
  const QRect withLines = shown.grid->cellRect(cell).adjusted(-1, -1, 1, 1);
  ASSERT_FALSE(log.painted.isEmpty()) << "the change was never painted";
  EXPECT_EQ(log.painted.boundingRect(), withLines);
  EXPECT_EQ(shownAt(shown.grid->surface(), withLines.center()), red);
}

TEST(CellGrid, GridLinesFromFourPixelsACell) {
  Shown shown({170, 170}, 48);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window)) << "the window was never shown";
  ASSERT_EQ(shown.grid->cellSide(), 3) << "the view does not fit cells of 3";
  // Left of cell (4, 4): a line at 4 pixels a cell, the cell before it at 3.
  const auto betweenCells = [&] {
    const QPoint point = shown.grid->cellRect({4, 4}).center();
    return shownAt(shown.grid->surface(), {shown.grid->cellSide() * 4, point.y()});
  };
  EXPECT_EQ(betweenCells(), blue);
  shown.grid->zoomIn();
  ASSERT_EQ(shown.grid->cellSide(), 4);
  EXPECT_EQ(betweenCells(), gridLine);
  EXPECT_EQ(shownAt(shown.grid->surface(), shown.grid->cellRect({4, 4}).center()), blue);
}

TEST(ThumbnailButton, ShowsItsImageAtActualSizeAndRepaintsAChangedPixelAlone) {
  // Opaque: shown as they are, with no checkerboard through them.
  icon::Image model = icon::blankImage(16, icon::Storage::colour32WithMask);
  QImage image(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      icon::setPixel(model, {x, y}, {77, static_cast<std::uint8_t>(y * 16), static_cast<std::uint8_t>(x * 16), 255});
      image.setPixel(x, y, qRgb(x * 16, y * 16, 77));
    }
  QWidget window;
  auto* button = new toolkit::ThumbnailButton(&window, "16×16", model);
  button->resize(button->sizeHint());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << "the window was never shown";
  EXPECT_EQ(button->accessibleName(), "16×16");
  EXPECT_TRUE(button->isCheckable());
  EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
  EXPECT_GE(button->sizeHint().height(), 16 + button->fontMetrics().height());

  // The first pixel's colour is found once: from there the image, pixel for pixel.
  const QImage shown = button->grab().toImage();
  QPoint origin(-1, -1);
  for (int y = 0; y < button->height() && origin.x() < 0; ++y)
    for (int x = 0; x < button->width() && origin.x() < 0; ++x)
      if (logicalPixel(shown, {x, y}) == image.pixel(0, 0)) origin = {x, y};
  ASSERT_GE(origin.x(), 0) << "the image is not shown";
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(logicalPixel(shown, origin + QPoint(x, y)), image.pixel(x, y)) << x << "," << y;

  PaintLog log(button);
  QApplication::processEvents();
  log.painted = {};
  button->setPixel({3, 9}, red);
  QApplication::processEvents();
  EXPECT_EQ(log.painted, QRegion(QRect(origin + QPoint(3, 9), QSize(1, 1))));
  EXPECT_EQ(shownAt(button, origin + QPoint(3, 9)), red);
}

}  // namespace
