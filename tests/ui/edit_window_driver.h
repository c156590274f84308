#pragma once
// The edit window as its tests open and drive it: over an icon made in the
// test, run modally under an opener, with mouse and key events sent as a
// user makes them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <iterator>
#include <optional>

#include "convert/format.h"
#include "icon/image.h"
#include "support/modal.h"
#include "support/pictures.h"
#include "toolkit/colour.h"
#include "ui/edit/edit_window.h"

namespace edit_driver {

using ui::EditWindow;

// The colour value of pattern pixel (x, y), y from the top.
inline icon::Colour patternAt(int x, int y) {
  const unsigned c = testing_support::patternColour(x, y);
  return icon::rgb(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                   static_cast<std::uint8_t>(c));
}

// An image of pattern colours, each pixel at the alpha given for it.
inline icon::Image patternImage(int side, icon::Storage storage,
                                const std::function<std::uint8_t(int, int)>& alpha = [](int, int) { return 255; }) {
  icon::Image image{side, storage, {}};
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const icon::Colour colour = patternAt(x, y);
      image.bgra.insert(image.bgra.end(),
                        {icon::blueOf(colour), icon::greenOf(colour), icon::redOf(colour), alpha(x, y)});
    }
  return image;
}

inline icon::Pixel pixel(const icon::Icon& icon, int side, int x, int y) {
  const icon::Image* image = icon.find(side);
  if (!image) {
    ADD_FAILURE() << "no image of side " << side;
    return {};
  }
  return icon::pixelAt(*image, {x, y});
}
inline icon::Pixel opaque(icon::Colour colour) {
  return {icon::blueOf(colour), icon::greenOf(colour), icon::redOf(colour), 255};
}

inline icon::Colour pixelOf(const toolkit::CanvasWidget* canvas, int x, int y) {
  return toolkit::fromQRgb(canvas->canvas().image().pixel(x, y));
}

// Mouse events on 画板1 take drawing-area positions; its sunken edge is 1 pixel.
inline QPoint onGrid(QPoint position) { return position + QPoint(1, 1); }
// The middle of cell (column, row) of a grid of cells of side k.
inline QPoint cellAt(int k, int column, int row) { return {k * column + k / 2, k * row + k / 2}; }

inline void press(EditWindow& window, QPoint position) {
  QTest::mousePress(window.画板1, Qt::LeftButton, {}, onGrid(position));
}
inline void release(EditWindow& window, QPoint position) {
  QTest::mouseRelease(window.画板1, Qt::LeftButton, {}, onGrid(position));
}
// The held buttons are stated, as a real move reports them.
inline void move(EditWindow& window, QPoint position, Qt::MouseButtons held) {
  const QPoint local = onGrid(position);
  QMouseEvent event(QEvent::MouseMove, local, window.画板1->mapToGlobal(local), Qt::NoButton, held, {});
  QApplication::sendEvent(window.画板1, &event);
}
inline void click(EditWindow& window, QPoint position) {
  press(window, position);
  release(window, position);
}
// A left-button stroke through cells; the moves hold the button.
inline void drag(EditWindow& window, std::initializer_list<QPoint> positions) {
  press(window, *positions.begin());
  for (QPoint position : positions) move(window, position, Qt::LeftButton);
  release(window, *std::prev(positions.end()));
}
// Through the window, as the platform delivers it, context menu included.
inline void rightClick(EditWindow& window, QPoint position) {
  QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, window.画板1->mapTo(&window, onGrid(position)));
}
// Through the window, so the press reaches the label the way Qt routes it.
inline void pressLabel(EditWindow& window, QWidget* label) {
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, label->mapTo(&window, label->rect().center()));
}

// A key as the user types it: to the control that has the focus.
inline void type(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  focus->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), focus) << "the focus did not move";
  QTest::keyClick(focus, key, modifiers);
}
inline void undo(QWidget* focus) { type(focus, Qt::Key_Z, Qt::ControlModifier); }
inline void redo(QWidget* focus) { type(focus, Qt::Key_Y, Qt::ControlModifier); }

template <typename Window>
void choosePalette(Window& window, icon::Colour colour) {
  QTest::mouseClick(window.单选框2, Qt::LeftButton);
  window.颜色选择器1->setColour(colour);
}

struct Opening {
  testing_support::ModalRun run;
  std::optional<icon::Icon> kept;  // what run() returned
};

// Constructs the window over the icon as the opener's child and drives it
// while it runs; whatever the drive leaves open is closed afterwards, so a
// failing test cannot hang. A window that did not open fails the test.
template <typename Window = EditWindow>
Opening edit(icon::Icon icon, convert::Format format, toolkit::Dialogs& dialogs, QWidget& opener,
             const std::function<void(Window&)>& drive) {
  Opening opening;
  opening.run = testing_support::runModal<Window>(
      "the edit window",
      [&] {
        Window window(std::move(icon), format, dialogs, &opener);
        opening.kept = window.run();
      },
      [&](Window& window) {
        // Keys go to the focus, which only an active window has.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "the edit window did not become active";
        drive(window);
      });
  EXPECT_TRUE(opening.run.opened) << "the edit window did not open";
  return opening;
}

}  // namespace edit_driver
