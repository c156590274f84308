// The edit window over an icon of a classic format, driven with mouse and
// key events while it runs modally, and the main window's 编辑 around it.
// Every drive fails its test when the window did not open.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QBitmap>
#include <QMenu>

#include <QTemporaryDir>

#include "edit_window_driver.h"
#include "icon/icon_file.h"
#include "support/scripted_dialogs.h"
#include "toolkit/checkerboard.h"
#include "toolkit/files.h"
#include "ui/main/main_window.h"

namespace {

using convert::Format;
using namespace edit_driver;
using testing_support::ShownMessage;

constexpr icon::Colour gridBackground = 0x00A75450;
constexpr icon::Colour gridLines = 0x0080A080;
constexpr icon::Colour white = 0x00FFFFFF;
constexpr icon::Colour black = 0;
constexpr icon::Colour blue = 0x00FF0000;
constexpr icon::Colour red = 0x000000FF;
constexpr icon::Pixel transparent{};  // what 透明色 paints

// The icon a classic format holds: its 16 and 32 images of pattern pixels,
// 24-bit with a mask, opaque.
icon::Icon classicIcon(Format format) {
  icon::Icon icon;
  if (format != Format::single32) icon.images.push_back(patternImage(16, icon::Storage::colour24WithMask));
  if (format != Format::single16) icon.images.push_back(patternImage(32, icon::Storage::colour24WithMask));
  return icon;
}

// Every place a cell of one image lives, as the edit window shows it.
struct Places {
  QImage grid;
  QImage preview;
  icon::Image image;
};

Places placesOf(const EditWindow& window, int side) {
  const icon::Image* image = window.icon().find(side);
  return {window.画板1->canvas().image(), (side == 16 ? window.画板2 : window.画板3)->canvas().image(),
          image ? *image : icon::Image()};
}

void expectShows(const Places& have, const Places& want) {
  EXPECT_TRUE(have.grid == want.grid) << "grid display";
  EXPECT_TRUE(have.preview == want.preview) << "preview";
  EXPECT_TRUE(have.image == want.image) << "image";
}

// Arrow keys typed into the grid with Shift held down throughout, then Shift
// let go. Sent as they arrive, since QTest lets go of Shift after every key.
void shiftArrows(EditWindow& window, std::initializer_list<Qt::Key> keys) {
  window.画板1->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), window.画板1) << "the grid did not take the focus";
  auto send = [&](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(window.画板1, &event);
  };
  send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  for (Qt::Key key : keys) {
    send(QEvent::KeyPress, key, Qt::ShiftModifier);
    send(QEvent::KeyRelease, key, Qt::ShiftModifier);
  }
  send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
}

class EditWindowTest : public testing::Test {
 protected:
  testing_support::ScriptedDialogs dialogs;
  QWidget opener;

  // The window over the pattern icon of the format.
  Opening edit(Format format, const std::function<void(EditWindow&)>& drive) {
    return edit(classicIcon(format), format, drive);
  }
  Opening edit(icon::Icon icon, Format format, const std::function<void(EditWindow&)>& drive) {
    return edit_driver::edit(std::move(icon), format, dialogs, opener, drive);
  }
};

struct FormatCase {
  const char* name;
  Format format;
  int gridSide;  // of the image on the grid
  bool shows16;
  bool shows32;
};

TEST_F(EditWindowTest, OpensModallyOnTheGridOfItsFormatWithThePreviewsAtActualSize) {
  const FormatCase cases[] = {
      {"单16×16", Format::single16, 16, true, false},
      {"单32×32", Format::single32, 32, false, true},
      {"16×16,32×32", Format::both, 16, true, true},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    edit(c.format, [&](EditWindow& window) {
      EXPECT_EQ(window.parentWidget(), &opener);
      EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
      EXPECT_EQ(window.画板2->isVisible(), c.shows16);
      EXPECT_EQ(window.标签1->isVisible(), c.shows16);
      EXPECT_EQ(window.画板3->isVisible(), c.shows32);
      EXPECT_EQ(window.标签2->isVisible(), c.shows32);
      toolkit::ColourLabel* highlighted = c.gridSide == 16 ? window.标签1 : window.标签2;
      toolkit::ColourLabel* plain = c.gridSide == 16 ? window.标签2 : window.标签1;
      EXPECT_EQ(highlighted->backgroundColour(), blue);
      EXPECT_EQ(highlighted->textColour(), white);
      EXPECT_EQ(plain->backgroundColour(), icon::defaultColourMarker);
      EXPECT_EQ(plain->textColour(), black);
      // The grid's last cell is the image's last pixel.
      EXPECT_EQ(pixelOf(window.画板1, 250, 250), patternAt(c.gridSide - 1, c.gridSide - 1));
      EXPECT_EQ(window.icon(), classicIcon(c.format));
      if (c.shows16) {
        for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {0, 15}, {7, 3}}) EXPECT_EQ(pixelOf(window.画板2, x, y), patternAt(x, y));
      }
      if (c.shows32) {
        for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {20, 9}}) EXPECT_EQ(pixelOf(window.画板3, x, y), patternAt(x, y));
      }
    });
  }
}

TEST_F(EditWindowTest, StartsAsLaidOut) {
  edit(Format::single16, [&](EditWindow& window) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("图标编辑"));
    EXPECT_EQ(window.size(), QSize(403, 273));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags().testAnyFlags(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window.画板1->canvas().drawingArea(), QSize(256, 256));
    EXPECT_TRUE(window.单选框1->isChecked());
    EXPECT_FALSE(window.颜色选择器1->isVisible());
    EXPECT_EQ(window.颜色选择器1->colour(), white);
    EXPECT_TRUE(window.按钮1->isDefault());
    EXPECT_EQ(window.画板1->toolTip(), QStringLiteral("左键：绘制　右键：取色　Ctrl+Z：撤销　Ctrl+Y：重做"));
    EXPECT_EQ(window.标签1->text(), QStringLiteral("16x16 true"));
    EXPECT_TRUE(window.标签1->wordWrap());
    EXPECT_EQ(window.画板1->canvas().backgroundColour(), gridBackground);
  });
}

TEST_F(EditWindowTest, FillBoxJoinsTheToolAreaAndEveryControlHasAName) {
  edit(Format::both, [&](EditWindow& window) {
    // The places the window was drawn with; the check box takes a free one.
    const std::pair<QWidget*, QRect> laidOut[] = {
        {window.画板1, {6, 6, 258, 258}},      {window.外形框1, {270, 6, 126, 108}},
        {window.分组框1, {270, 120, 126, 36}}, {window.颜色选择器1, {288, 162, 90, 24}},
        {window.按钮1, {278, 232, 50, 24}},     {window.按钮2, {344, 232, 50, 24}},
    };
    const QRect box = window.复选框1->geometry();
    EXPECT_TRUE(window.rect().contains(box));
    for (const auto& [control, geometry] : laidOut) {
      EXPECT_EQ(control->geometry(), geometry) << control->objectName().toStdString();
      EXPECT_FALSE(box.intersects(geometry)) << "填充 overlaps " << control->objectName().toStdString();
    }
    EXPECT_EQ(window.复选框1->text(), QStringLiteral("填充"));
    EXPECT_FALSE(window.复选框1->isChecked());

    const std::pair<QWidget*, QString> named[] = {
        {window.复选框1, QStringLiteral("填充")},
        {window.画板1, QStringLiteral("图标网格")},
        {window.画板2, QStringLiteral("16×16预览")},
        {window.画板3, QStringLiteral("32×32预览")},
    };
    for (const auto& [control, name] : named) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
      ASSERT_NE(accessible, nullptr);
      EXPECT_EQ(accessible->text(QAccessible::Name), name);
    }

    // F toggles the box wherever the focus is.
    type(window.按钮1, Qt::Key_F);
    EXPECT_TRUE(window.复选框1->isChecked());
    type(window.画板1, Qt::Key_F);
    EXPECT_FALSE(window.复选框1->isChecked());

    // Tab comes round to the grid, which then shows its cell cursor.
    window.按钮2->setFocus();
    for (int tab = 0; tab < 8 && QApplication::focusWidget() != window.画板1; ++tab)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window.画板1) << "Tab never reached the grid";
    EXPECT_EQ(window.画板1->marker(), QRect(0, 0, 17, 17));
    // Rings over the cell's outline, shown on screen but not drawn into the grid.
    const QImage shown = window.画板1->grab().toImage();
    const QPoint edge(1, 1);  // the sunken edge
    for (auto [at, want] : {std::pair{0, black}, {1, white}, {2, black}, {8, patternAt(0, 0)}, {16, black}})
      EXPECT_EQ(toolkit::fromQRgb(shown.pixel(edge + QPoint(at, 8))), want) << "x " << at;
    EXPECT_EQ(pixelOf(window.画板1, 1, 8), patternAt(0, 0));
    QTest::keyClick(window.画板1, Qt::Key_Tab);
    EXPECT_TRUE(window.画板1->marker().isEmpty()) << "the cursor shows only while the grid has the focus";
  });
}

TEST_F(EditWindowTest, PenNibCursorHasItsTipAtTheHotSpot) {
  edit(Format::single16, [&](EditWindow& window) {
    const QCursor cursor = window.画板1->cursor();
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
    const QImage shape = cursor.bitmap().toImage();
    const QImage shown = cursor.mask().toImage();
    ASSERT_EQ(shape.size(), QSize(32, 32));
    auto isBlack = [&](int x, int y) { return shown.pixel(x, y) == qRgb(0, 0, 0) && shape.pixel(x, y) == qRgb(0, 0, 0); };
    auto isWhite = [&](int x, int y) { return shown.pixel(x, y) == qRgb(0, 0, 0) && shape.pixel(x, y) == qRgb(255, 255, 255); };
    auto isClear = [&](int x, int y) { return shown.pixel(x, y) == qRgb(255, 255, 255); };
    EXPECT_TRUE(isBlack(0, 0));
    EXPECT_TRUE(isWhite(1, 1));
    EXPECT_TRUE(isClear(0, 2));
    EXPECT_TRUE(isClear(2, 0));
    EXPECT_TRUE(isWhite(16, 10));
    EXPECT_TRUE(isBlack(18, 11));
    EXPECT_TRUE(isBlack(12, 19));
    for (int y = 20; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_TRUE(isClear(x, y)) << x << "," << y;
  });
}

struct GridCase {
  const char* name;
  Format format;
  int side;
  int cellSide;
};

TEST_F(EditWindowTest, GridShowsTheTopImageRowFirstBetweenSingleDottedLines) {
  for (const GridCase& c : {GridCase{"16x16", Format::single16, 16, 16},
                            GridCase{"32x32", Format::single32, 32, 8}}) {
    SCOPED_TRACE(c.name);
    edit(c.format, [&](EditWindow& window) {
      const int k = c.cellSide;
      for (int row = 0; row < c.side; ++row)
        for (int column = 0; column < c.side; ++column) {
          ASSERT_EQ(pixelOf(window.画板1, k * column + k / 2, k * row + k / 2), patternAt(column, row))
              << "cell " << column << "," << row;
          // The fill reaches right up to the next grid line.
          ASSERT_EQ(pixelOf(window.画板1, k * column + k - 1, k * row + 1), patternAt(column, row));
        }
      for (int line = 0; line < c.side; ++line) {
        const int at = k * line;
        // Dots on even pixels of every line; the gaps show the background.
        EXPECT_EQ(pixelOf(window.画板1, at, 2), gridLines);
        EXPECT_EQ(pixelOf(window.画板1, at, 1), gridBackground);
        EXPECT_EQ(pixelOf(window.画板1, 2, at), gridLines);
        EXPECT_EQ(pixelOf(window.画板1, 1, at), gridBackground);
      }
      // The outline after the last cell falls outside the drawing area.
      EXPECT_EQ(pixelOf(window.画板1, 255, 255), patternAt(c.side - 1, c.side - 1));
    });
  }
}

struct SwitchCase {
  const char* name;
  Format format;
  std::vector<int> labelsPressed;
  bool clears;
};

TEST_F(EditWindowTest, SelectingASizeRedrawsItsGridClearingOnlyInTheTwoImageFormat) {
  const SwitchCase cases[] = {
      {"both, to 32x32", Format::both, {2}, true},
      {"both, back to 16x16", Format::both, {2, 1}, true},
      {"16x16 again", Format::single16, {1}, false},
      {"32x32 again", Format::single32, {2}, false},
  };
  constexpr icon::Colour mark = 0x00123456;
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    edit(c.format, [&](EditWindow& window) {
      for (int label : c.labelsPressed) {
        // A gap of the first dotted line: only clearing reaches it.
        window.画板1->canvas().setPixel(1, 0, mark);
        pressLabel(window, label == 1 ? window.标签1 : window.标签2);
      }
      const int editSize = c.labelsPressed.back();
      EXPECT_EQ(pixelOf(window.画板1, 1, 0), c.clears ? gridBackground : mark);
      toolkit::ColourLabel* chosen = editSize == 1 ? window.标签1 : window.标签2;
      toolkit::ColourLabel* other = editSize == 1 ? window.标签2 : window.标签1;
      EXPECT_EQ(chosen->backgroundColour(), blue);
      EXPECT_EQ(chosen->textColour(), white);
      EXPECT_EQ(other->backgroundColour(), icon::defaultColourMarker);
      EXPECT_EQ(other->textColour(), black);
      const int k = editSize == 1 ? 16 : 8;
      EXPECT_EQ(pixelOf(window.画板1, 2 * k + k / 2, 4 * k + k / 2), patternAt(2, 4));
    });
  }
}

struct CellCase {
  const char* name;
  Format format;
  bool switchTo32;
  QPoint position;
  int side;
  int column;
  int row;
};

TEST_F(EditWindowTest, TransparentClickPaintsTheCellUnderThePointerInFourPlaces) {
  const CellCase cases[] = {
      {"16x16 at (17, 33)", Format::single16, false, {17, 33}, 16, 1, 2},
      {"16x16 at (255, 255)", Format::single16, false, {255, 255}, 16, 15, 15},
      {"32x32 at (17, 33)", Format::single32, false, {17, 33}, 32, 2, 4},
      {"32x32 at (255, 255)", Format::single32, false, {255, 255}, 32, 31, 31},
      {"both, switched to 32x32, at (17, 33)", Format::both, true, {17, 33}, 32, 2, 4},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    edit(c.format, [&](EditWindow& window) {
      if (c.switchTo32) pressLabel(window, window.标签2);
      const int k = 256 / c.side;
      toolkit::CanvasWidget* preview = c.side == 16 ? window.画板2 : window.画板3;
      const QImage gridBefore = window.画板1->canvas().image();
      const QImage previewBefore = preview->canvas().image();

      click(window, c.position);

      const QRect cell(k * c.column, k * c.row, k + 1, k + 1);
      const QImage& grid = window.画板1->canvas().image();
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
          const bool inside = cell.adjusted(1, 1, -1, -1).contains(x, y);
          if (cell.contains(x, y) && !inside) continue;  // the outline, checked below
          const QRgb want = inside ? toolkit::toQRgb(toolkit::checkerboardAt(x, y)) : gridBefore.pixel(x, y);
          ASSERT_EQ(grid.pixel(x, y), want) << x << "," << y;
        }
      EXPECT_EQ(toolkit::fromQRgb(grid.pixel(cell.topLeft())), gridLines);

      QImage wantPreview = previewBefore;
      wantPreview.setPixel(c.column, c.row, toolkit::toQRgb(toolkit::checkerboardAt(c.column, c.row)));
      EXPECT_EQ(preview->canvas().image(), wantPreview);

      icon::Icon want = classicIcon(c.format);
      icon::setPixel(*want.find(c.side), {c.column, c.row}, transparent);
      EXPECT_EQ(window.icon(), want);
    });
  }
}

TEST_F(EditWindowTest, PaletteColourPaintsAndMakesATransparentCellOpaqueUntilUndone) {
  edit(Format::single16, [&](EditWindow& window) {
    const QPoint bottomLeftCell(5, 250);
    click(window, bottomLeftCell);
    ASSERT_EQ(pixel(window.icon(), 16, 0, 15), transparent);
    EXPECT_EQ(pixelOf(window.画板2, 0, 15), toolkit::checkerDark);
    const Places transparentCell = placesOf(window, 16);

    QTest::mouseClick(window.单选框2, Qt::LeftButton);
    EXPECT_TRUE(window.颜色选择器1->isVisible());
    QTest::mouseClick(window.单选框1, Qt::LeftButton);
    EXPECT_TRUE(window.颜色选择器1->isVisible()) << "nothing hides the picker again";
    QTest::mouseClick(window.单选框2, Qt::LeftButton);
    window.颜色选择器1->setColour(red);

    click(window, bottomLeftCell);
    click(window, bottomLeftCell + QPoint(16, 0));
    EXPECT_EQ(pixelOf(window.画板1, 8, 248), red);
    EXPECT_EQ(pixelOf(window.画板2, 0, 15), red);
    EXPECT_EQ(pixel(window.icon(), 16, 0, 15), opaque(red)) << "painted, the cell is opaque again";
    EXPECT_EQ(pixel(window.icon(), 16, 1, 15), opaque(red));

    undo(window.画板1);
    undo(window.画板1);
    expectShows(placesOf(window, 16), transparentCell);
    EXPECT_EQ(pixel(window.icon(), 16, 0, 15), transparent) << "undone, the cell is transparent again";
  });
}

struct ExitCase {
  const char* name;
  QPoint outside;
};

TEST_F(EditWindowTest, LeavingTheGridWithTheButtonHeldEndsTheStrokeUntilTheNextPress) {
  const ExitCase cases[] = {
      {"over the window", {300, 8}},
      {"onto the sunken edge", {256, 8}},
      {"onto the left edge", {-1, 8}},
      {"off the window", {-40, -40}},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    edit(Format::single16, [&](EditWindow& window) {
      auto painted = [&](int column) { return pixel(window.icon(), 16, column, 0) == transparent; };
      const Places before = placesOf(window, 16);
      press(window, cellAt(16, 0, 0));
      move(window, cellAt(16, 1, 0), Qt::LeftButton);
      move(window, c.outside, Qt::LeftButton);
      const Places stroke = placesOf(window, 16);
      move(window, cellAt(16, 2, 0), Qt::LeftButton);
      move(window, cellAt(16, 3, 0), Qt::LeftButton);
      release(window, cellAt(16, 3, 0));
      EXPECT_TRUE(painted(0) && painted(1));
      EXPECT_FALSE(painted(2) || painted(3)) << "coming back with the button held paints nothing";
      expectShows(placesOf(window, 16), stroke);

      undo(window.按钮1);
      expectShows(placesOf(window, 16), before);
      // The press starts again.
      drag(window, {cellAt(16, 2, 0), cellAt(16, 3, 0)});
      EXPECT_TRUE(painted(2) && painted(3));
    });
  }
}

TEST_F(EditWindowTest, AQuickDragPaintsTheStraightLineBetweenFarCellsAsOneStroke) {
  // Moves that jump across the 32x32 grid, as a fast drag delivers them.
  const std::vector<QPoint> through = {cellAt(8, 0, 0), cellAt(8, 31, 31), cellAt(8, 31, 20)};
  std::vector<QPoint> line;
  for (int i = 0; i < 32; ++i) line.push_back(cellAt(8, i, i));
  for (int row = 30; row >= 20; --row) line.push_back(cellAt(8, 31, row));

  Places oneByOne;
  edit(Format::single32, [&](EditWindow& window) {
    for (QPoint position : line) click(window, position);
    oneByOne = placesOf(window, 32);
  });

  edit(Format::single32, [&](EditWindow& window) {
    const Places opened = placesOf(window, 32);
    press(window, through[0]);
    for (QPoint position : through) move(window, position, Qt::LeftButton);
    release(window, through.back());
    expectShows(placesOf(window, 32), oneByOne);
    EXPECT_EQ(pixel(window.icon(), 32, 2, 1), opaque(patternAt(2, 1))) << "a cell beside the line";

    undo(window.按钮1);
    expectShows(placesOf(window, 32), opened);
  });
}

TEST_F(EditWindowTest, MovingPaintsOnlyWhileTheLeftButtonIsHeld) {
  edit(Format::single16, [&](EditWindow& window) {
    auto painted = [&](int column) { return pixel(window.icon(), 16, column, 0) == transparent; };
    click(window, cellAt(16, 0, 0));
    move(window, cellAt(16, 1, 0), Qt::NoButton);
    EXPECT_FALSE(painted(1)) << "moving without the button paints nothing";

    // A release the grid never saw: the next plain move ends painting.
    press(window, cellAt(16, 3, 0));
    move(window, cellAt(16, 4, 0), Qt::NoButton);
    move(window, cellAt(16, 5, 0), Qt::LeftButton);
    EXPECT_TRUE(painted(3));
    EXPECT_FALSE(painted(4));
    EXPECT_FALSE(painted(5));
  });
}

struct HistoryCase {
  const char* name;
  Format format;
  int side;
};

TEST_F(EditWindowTest, UndoAndRedoTakeWholeStrokesBackAndForthInEveryPlaceACellLives) {
  for (const HistoryCase& c : {HistoryCase{"16x16", Format::single16, 16},
                               HistoryCase{"32x32", Format::single32, 32}}) {
    SCOPED_TRACE(c.name);
    edit(c.format, [&](EditWindow& window) {
      const int k = 256 / c.side;
      auto cell = [&](int column, int row) { return cellAt(k, column, row); };
      auto shown = [&] { return placesOf(window, c.side); };
      auto isTransparent = [&](int column, int row) { return pixel(window.icon(), c.side, column, row).alpha == 0; };

      const Places opened = shown();
      click(window, cell(1, 1));  // "透明色" is checked at opening
      const Places afterClick = shown();
      // A drag that comes back over a cell it painted is still one stroke.
      drag(window, {cell(2, 1), cell(3, 1), cell(3, 2), cell(2, 1)});
      const Places afterDrag = shown();
      QTest::mouseClick(window.单选框2, Qt::LeftButton);
      window.颜色选择器1->setColour(red);
      // Red over the transparent cell makes it opaque.
      drag(window, {cell(1, 1), cell(4, 1)});
      const Places afterRed = shown();
      ASSERT_TRUE(!isTransparent(1, 1) && isTransparent(3, 2));

      // The keys work whichever control has the focus.
      undo(window.按钮2);
      expectShows(shown(), afterDrag);
      EXPECT_TRUE(isTransparent(1, 1)) << "undo makes transparent again what the stroke painted";
      undo(window.单选框1);
      expectShows(shown(), afterClick);
      EXPECT_FALSE(isTransparent(3, 2)) << "undo gives back the cells the stroke made transparent";
      EXPECT_TRUE(isTransparent(1, 1));
      redo(window.颜色选择器1);
      expectShows(shown(), afterDrag);
      type(window.按钮1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      expectShows(shown(), afterRed);
      redo(window.按钮1);
      expectShows(shown(), afterRed);

      for (int step = 0; step < 4; ++step) undo(window.单选框2);
      expectShows(shown(), opened);
      EXPECT_FALSE(isTransparent(1, 1));

      // A new stroke drops what could still be redone.
      redo(window.单选框2);
      expectShows(shown(), afterClick);
      click(window, cell(5, 5));
      const Places afterNew = shown();
      redo(window.单选框2);
      expectShows(shown(), afterNew);
      undo(window.单选框2);
      expectShows(shown(), afterClick);
    });
  }
}

TEST_F(EditWindowTest, EachSizeKeepsItsOwnHistoryAcrossSwitches) {
  edit(Format::both, [&](EditWindow& window) {
    const Places opened16 = placesOf(window, 16);
    click(window, cellAt(16, 2, 2));
    const Places painted16 = placesOf(window, 16);
    pressLabel(window, window.标签2);
    const Places opened32 = placesOf(window, 32);
    click(window, cellAt(8, 5, 5));
    const Places painted32 = placesOf(window, 32);

    undo(window.按钮1);
    undo(window.按钮1);  // nothing more in the 32x32 history
    expectShows(placesOf(window, 32), opened32);
    EXPECT_EQ(*window.icon().find(16), painted16.image);

    pressLabel(window, window.标签1);
    expectShows(placesOf(window, 16), painted16);
    undo(window.按钮1);
    expectShows(placesOf(window, 16), opened16);
    redo(window.按钮1);
    expectShows(placesOf(window, 16), painted16);

    pressLabel(window, window.标签2);
    redo(window.按钮1);
    expectShows(placesOf(window, 32), painted32);
  });
}

TEST_F(EditWindowTest, HistoryKeepsAThousandStrokes) {
  edit(Format::single16, [&](EditWindow& window) {
    const Places opened = placesOf(window, 16);
    for (int stroke = 0; stroke < 1000; ++stroke) click(window, cellAt(16, stroke % 16, stroke / 16 % 16));
    for (int step = 0; step < 1000; ++step) undo(window.按钮1);
    expectShows(placesOf(window, 16), opened);
  });
}

struct PickCase {
  const char* name;
  Format format;
  // What happens to the cell at (3, 4) before the pick; either radio button
  // may be left checked.
  std::function<void(EditWindow&, QPoint)> before;
  bool picksTransparent;
  icon::Colour picked;
};

TEST_F(EditWindowTest, RightButtonPicksTheCellsColourForTheNextStroke) {
  const auto palette = [](EditWindow& window, icon::Colour colour) {
    QTest::mouseClick(window.单选框2, Qt::LeftButton);
    window.颜色选择器1->setColour(colour);
  };
  const PickCase cases[] = {
      {"converted cell", Format::single16, [](EditWindow&, QPoint) {}, false, patternAt(3, 4)},
      {"converted cell, 32x32", Format::single32, [](EditWindow&, QPoint) {}, false, patternAt(3, 4)},
      {"painted cell", Format::single16,
       [&](EditWindow& window, QPoint cell) {
         palette(window, red);
         click(window, cell);
         window.颜色选择器1->setColour(white);
         QTest::mouseClick(window.单选框1, Qt::LeftButton);
       },
       false, red},
      {"transparent cell", Format::single16,
       [&](EditWindow& window, QPoint cell) {
         click(window, cell);
         palette(window, red);
       },
       true, 0},
      {"transparent cell painted red", Format::single16,
       [&](EditWindow& window, QPoint cell) {
         click(window, cell);
         palette(window, red);
         click(window, cell);
         window.颜色选择器1->setColour(white);
       },
       false, red},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    edit(c.format, [&](EditWindow& window) {
      const int side = c.format == Format::single32 ? 32 : 16;
      const int k = 256 / side;
      c.before(window, cellAt(k, 3, 4));
      const Places before = placesOf(window, side);
      const icon::Colour pickerBefore = window.颜色选择器1->colour();

      rightClick(window, cellAt(k, 3, 4));
      expectShows(placesOf(window, side), before);
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opens";
      EXPECT_EQ(window.单选框1->isChecked(), c.picksTransparent);
      EXPECT_EQ(window.单选框2->isChecked(), !c.picksTransparent);
      if (!c.picksTransparent) {
        EXPECT_TRUE(window.颜色选择器1->isVisible());
        EXPECT_EQ(window.颜色选择器1->colour(), c.picked);
      } else {
        EXPECT_EQ(window.颜色选择器1->colour(), pickerBefore);
      }
      click(window, cellAt(k, 6, 6));
      EXPECT_EQ(pixel(window.icon(), side, 6, 6), c.picksTransparent ? transparent : opaque(c.picked));
      const int middle = k * 6 + k / 2;
      EXPECT_EQ(pixelOf(window.画板1, middle, middle),
                c.picksTransparent ? toolkit::checkerboardAt(middle, middle) : c.picked);
    });
  }
}

TEST_F(EditWindowTest, FillPaintsTheCellsAreaOfTheSameColourAndTransparencyAsOneStroke) {
  // On the 16x16 grid: a transparent 5x5 block with an opaque cell in the
  // middle of the colour transparent cells have (black), and a transparent
  // cell touching the block only at a corner.
  const QPoint hole = cellAt(16, 2, 2);
  auto setUp = [&](EditWindow& window) {
    choosePalette(window, black);
    click(window, hole);
    QTest::mouseClick(window.单选框1, Qt::LeftButton);
    for (int row = 0; row < 5; ++row) {
      if (row == 2) {
        drag(window, {cellAt(16, 0, row), cellAt(16, 1, row)});
        drag(window, {cellAt(16, 3, row), cellAt(16, 4, row)});
      } else {
        drag(window, {cellAt(16, 0, row), cellAt(16, 4, row)});
      }
    }
    click(window, cellAt(16, 5, 5));
    choosePalette(window, red);
  };
  std::vector<QPoint> area;
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 5; ++column)
      if (QPoint(column, row) != QPoint(2, 2)) area.push_back(cellAt(16, column, row));

  Places oneByOne;
  edit(Format::single16, [&](EditWindow& window) {
    setUp(window);
    for (QPoint position : area) click(window, position);
    oneByOne = placesOf(window, 16);
  });

  edit(Format::single16, [&](EditWindow& window) {
    setUp(window);
    const Places before = placesOf(window, 16);
    window.复选框1->setChecked(true);
    drag(window, {cellAt(16, 4, 4), cellAt(16, 9, 9)});  // a drag fills once, at the press
    expectShows(placesOf(window, 16), oneByOne);

    // An area that already looks like the paint: nothing changes, and
    // nothing is added to the history.
    click(window, cellAt(16, 0, 0));
    QTest::mouseClick(window.单选框1, Qt::LeftButton);
    click(window, cellAt(16, 5, 5));
    expectShows(placesOf(window, 16), oneByOne);
    undo(window.按钮1);
    expectShows(placesOf(window, 16), before);

    // The right button still picks.
    rightClick(window, cellAt(16, 7, 7));
    EXPECT_TRUE(window.单选框2->isChecked());
    EXPECT_EQ(window.颜色选择器1->colour(), patternAt(7, 7));
    expectShows(placesOf(window, 16), before);
  });
}

TEST_F(EditWindowTest, APathPaintedFromTheKeyboardEqualsTheSamePathPaintedWithTheMouse) {
  // From the cursor's start at the top-left cell: over to (2, 0) and paint
  // it, down to (2, 3) painting, over to (4, 3) and paint it in the colour
  // picked from (6, 3).
  Places mouse, mouseUndone;
  edit(Format::single16, [&](EditWindow& window) {
    click(window, cellAt(16, 2, 0));
    drag(window, {cellAt(16, 2, 0), cellAt(16, 2, 1), cellAt(16, 2, 2), cellAt(16, 2, 3)});
    rightClick(window, cellAt(16, 6, 3));
    click(window, cellAt(16, 4, 3));
    mouse = placesOf(window, 16);
    undo(window.按钮1);
    undo(window.按钮1);
    mouseUndone = placesOf(window, 16);
  });

  icon::Icon atEnter;
  const Opening opening = edit(Format::single16, [&](EditWindow& window) {
    QWidget* grid = window.画板1;
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Space}) type(grid, key);
    // Letting go of Shift ends the stroke: the undo below takes back only the last one.
    shiftArrows(window, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down});
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_I, Qt::Key_Left,
                        Qt::Key_Left, Qt::Key_Space})
      type(grid, key);
    EXPECT_EQ(window.画板1->marker(), QRect(4 * 16, 3 * 16, 17, 17));
    expectShows(placesOf(window, 16), mouse);
    undo(grid);
    undo(grid);
    expectShows(placesOf(window, 16), mouseUndone);

    // The cursor stops at the edges, and Space fills while "填充" is checked.
    for (int step = 0; step < 20; ++step) type(grid, Qt::Key_Up);
    for (int step = 0; step < 20; ++step) type(grid, Qt::Key_Left);
    EXPECT_EQ(window.画板1->marker(), QRect(0, 0, 17, 17));
    type(grid, Qt::Key_F);
    type(grid, Qt::Key_Space);
    EXPECT_EQ(pixel(window.icon(), 16, 0, 0), opaque(patternAt(6, 3)));
    EXPECT_EQ(pixel(window.icon(), 16, 1, 0), opaque(patternAt(1, 0))) << "a pattern cell's area is itself";

    atEnter = window.icon();
    type(grid, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible()) << "Enter on the grid is 确定";
  });
  EXPECT_EQ(opening.kept, atEnter);
}

TEST_F(EditWindowTest, UndoOrARightClickDuringAHeldStrokeEndsIt) {
  const std::pair<const char*, std::function<void(EditWindow&)>> cases[] = {
      {"Ctrl+Z", [](EditWindow& window) { undo(window.画板1); }},
      {"right-click", [](EditWindow& window) { rightClick(window, cellAt(16, 9, 9)); }},
  };
  for (const auto& [name, interrupt] : cases) {
    SCOPED_TRACE(name);
    edit(Format::single16, [&](EditWindow& window) {
      const Places opened = placesOf(window, 16);
      press(window, cellAt(16, 0, 0));
      move(window, cellAt(16, 1, 0), Qt::LeftButton);
      const Places stroke = placesOf(window, 16);
      interrupt(window);
      // The button is still down: moving on paints nothing.
      move(window, cellAt(16, 3, 0), Qt::LeftButton);
      release(window, cellAt(16, 3, 0));
      const bool undone = std::string(name) == "Ctrl+Z";
      expectShows(placesOf(window, 16), undone ? opened : stroke);
      if (undone) redo(window.按钮1);
      else undo(window.按钮1);
      expectShows(placesOf(window, 16), undone ? stroke : opened);
    });
  }
}

TEST_F(EditWindowTest, OtherColourTakesTheColourDialogsAnswer) {
  constexpr icon::Colour chosen = 0x00345678;
  const std::pair<std::optional<icon::Colour>, icon::Colour> cases[] = {{chosen, chosen}, {std::nullopt, white}};
  for (const auto& [answer, want] : cases) {
    SCOPED_TRACE(answer ? "chosen" : "cancelled");
    dialogs.colours = {answer};
    edit(Format::single16, [&](EditWindow& window) {
      QTest::mouseClick(window.单选框2, Qt::LeftButton);
      const testing_support::ModalRun menu = testing_support::runModal<QMenu>(
          "the colour menu", [&] { window.颜色选择器1->click(); },
          [](QMenu& menu) {
            const QList<QAction*> actions = menu.actions();
            const auto other = std::find_if(actions.begin(), actions.end(),
                                            [](QAction* action) { return action->text() == QStringLiteral("其他颜色…"); });
            ASSERT_NE(other, actions.end()) << "no 其他颜色… in the menu";
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(*other).center());
          });
      ASSERT_TRUE(menu.opened);
      EXPECT_TRUE(dialogs.colours.empty()) << "the colour dialog was not asked";
      EXPECT_EQ(window.颜色选择器1->colour(), want);
      click(window, cellAt(16, 3, 3));
      EXPECT_EQ(pixel(window.icon(), 16, 3, 3), opaque(want));
      EXPECT_EQ(pixelOf(window.画板2, 3, 3), want);
    });
  }
}

struct CommitCase {
  const char* name;
  Format format;
  bool byEnter;
};

TEST_F(EditWindowTest, OkReturnsTheIconWithTheEditsThatRemain) {
  const CommitCase cases[] = {
      {"单16×16 by 确定", Format::single16, false},
      {"单32×32 by Enter", Format::single32, true},
      {"16×16,32×32 by 确定", Format::both, false},
  };
  for (const CommitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool holdsBoth = c.format == Format::both;
    const Opening opening = edit(c.format, [&](EditWindow& window) {
      click(window, {0, 0});
      click(window, {40, 40});
      undo(window.按钮1);  // only what remains is kept
      if (holdsBoth) {
        pressLabel(window, window.标签2);
        click(window, {0, 0});
      }
      if (c.byEnter) QTest::keyClick(&window, Qt::Key_Return);
      else window.按钮1->click();
    });
    ASSERT_TRUE(opening.run.closedByDrive);
    icon::Icon want = classicIcon(c.format);
    for (icon::Image& image : want.images) icon::setPixel(image, {0, 0}, transparent);
    EXPECT_EQ(opening.kept, want);
  }
}

struct EnterCase {
  const char* name;
  std::function<QWidget*(EditWindow&)> focus;
};

TEST_F(EditWindowTest, CancelAnsweredNoKeepsEditingAndEnterThenCommits) {
  const EnterCase cases[] = {
      {"focus stays on 取消", [](EditWindow& window) -> QWidget* { return window.按钮2; }},
      {"focus on the picker", [](EditWindow& window) -> QWidget* { return window.颜色选择器1; }},
      {"focus on 调色板", [](EditWindow& window) -> QWidget* { return window.单选框2; }},
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.messages.clear();
    dialogs.answers = {toolkit::Answer::no};
    icon::Icon edited;
    const Opening opening = edit(Format::single16, [&](EditWindow& window) {
      QTest::mouseClick(window.单选框2, Qt::LeftButton);  // shows the picker
      QTest::mouseClick(window.单选框1, Qt::LeftButton);
      click(window, {8, 8});
      edited = window.icon();
      QTest::mouseClick(window.按钮2, Qt::LeftButton);
      EXPECT_EQ(dialogs.messages, (std::vector<ShownMessage>{{QStringLiteral("真的放弃编辑成果？"),
                                                              toolkit::MessageKind::informationYesNo, QStringLiteral("信息")}}));
      ASSERT_TRUE(window.isVisible());
      EXPECT_EQ(window.icon(), edited);
      EXPECT_EQ(pixelOf(window.画板1, 8, 8), toolkit::checkerLight);
      EXPECT_EQ(pixelOf(window.画板2, 0, 0), toolkit::checkerLight);

      type(c.focus(window), Qt::Key_Return);
    });
    EXPECT_TRUE(opening.run.closedByDrive);
    EXPECT_EQ(dialogs.messages.size(), 1u) << "Enter asked nothing";
    EXPECT_EQ(opening.kept, edited);
  }
}

struct DiscardCase {
  const char* name;
  std::function<void(EditWindow&)> close;
  std::size_t questions;
};

TEST_F(EditWindowTest, CancelAnsweredYesEscAndTheCloseBoxReturnNothing) {
  const DiscardCase cases[] = {
      {"取消, Yes", [](EditWindow& window) { window.按钮2->click(); }, 1},
      {"Esc", [](EditWindow& window) { QTest::keyClick(&window, Qt::Key_Escape); }, 0},
      {"Esc on the grid", [](EditWindow& window) { type(window.画板1, Qt::Key_Escape); }, 0},
      {"close box", [](EditWindow& window) { window.close(); }, 0},
  };
  for (const DiscardCase& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.messages.clear();
    dialogs.answers = {toolkit::Answer::yes};
    const Opening opening = edit(Format::both, [&](EditWindow& window) {
      click(window, {8, 8});
      c.close(window);
    });
    EXPECT_TRUE(opening.run.closedByDrive);
    EXPECT_EQ(dialogs.messages.size(), c.questions);
    EXPECT_EQ(opening.kept, std::nullopt);
  }
}

TEST_F(EditWindowTest, ReopeningStartsAgainFromTheGivenPixelsWithEmptyHistories) {
  edit(Format::single16, [&](EditWindow& window) {
    click(window, {8, 8});
    window.按钮1->click();
  });
  edit(Format::single16, [&](EditWindow& window) {
    EXPECT_EQ(window.icon(), classicIcon(Format::single16));
    EXPECT_EQ(pixelOf(window.画板1, 8, 8), patternAt(0, 0));
    EXPECT_EQ(pixelOf(window.画板2, 0, 0), patternAt(0, 0));
    const Places opened = placesOf(window, 16);
    undo(window.按钮1);  // the history starts empty
    expectShows(placesOf(window, 16), opened);
  });
}

TEST_F(EditWindowTest, TransparentPixelsOfTheGivenIconAreEditedAsIfMadeByHand) {
  // Red inside a circle; around it alpha 0 over white colour bytes, as a
  // picture may leave them: alpha alone makes a pixel transparent.
  icon::Image circle{32, icon::Storage::colour24WithMask, {}};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool inside = (x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) < 100;
      circle.bgra.insert(circle.bgra.end(), {std::uint8_t(inside ? 0 : 255), std::uint8_t(inside ? 0 : 255), 255,
                                             std::uint8_t(inside ? 255 : 0)});
    }
  edit(icon::Icon{{circle}}, Format::single32, [&](EditWindow& window) {
    const int corner = 4;  // the middle of cell (0, 0)
    EXPECT_EQ(pixelOf(window.画板1, corner, corner), toolkit::checkerboardAt(corner, corner));
    EXPECT_EQ(pixelOf(window.画板3, 0, 0), toolkit::checkerLight);
    EXPECT_EQ(pixelOf(window.画板3, 16, 16), red);
    const Places opened = placesOf(window, 32);

    QTest::mouseClick(window.单选框2, Qt::LeftButton);
    rightClick(window, {corner, corner});
    EXPECT_TRUE(window.单选框1->isChecked()) << "the pick sees a transparent cell";
    choosePalette(window, blue);
    click(window, {corner, corner});
    EXPECT_EQ(pixel(window.icon(), 32, 0, 0), opaque(blue));
    EXPECT_EQ(pixelOf(window.画板3, 0, 0), blue);
    undo(window.按钮1);
    expectShows(placesOf(window, 32), opened);
  });
}

// "编　　辑" in the main window, the other side of the seam: the window
// opens only on an icon of the format shown, and what 确定 keeps becomes the
// icon shown, saved and cleared.
class MainWindowEditTest : public testing::Test {
 protected:
  testing_support::ScriptedDialogs dialogs;
  ui::MainWindow main{dialogs, [](int) {}};
  QTemporaryDir dir;

  // Pattern pictures of 16 and 32 pixels, which the classic formats take
  // pixel for pixel; 多尺寸 and 网站图标 take both at once.
  void convertPatterns(QRadioButton* format) {
    const QString small = dir.filePath(QStringLiteral("16.bmp"));
    const QString large = dir.filePath(QStringLiteral("32.bmp"));
    ASSERT_TRUE(toolkit::writeWholeFile(small, testing_support::bmp24(16, 16, testing_support::patternColour)));
    ASSERT_TRUE(toolkit::writeWholeFile(large, testing_support::bmp24(32, 32, testing_support::patternColour)));
    format->click();
    if (format == main.单选框4 || format == main.单选框5) dialogs.fileLists = {QStringList{small, large}};
    else dialogs.files = {format == main.单选框2 ? large : small, large};  // the two-image format asks twice
    main.选择图片->click();
    main.转换->click();
    ASSERT_TRUE(main.document().icon) << "nothing converted";
  }

  testing_support::ModalRun pressEdit(const std::function<void(EditWindow&)>& drive = [](EditWindow&) {}) {
    return testing_support::runModal<EditWindow>("the edit window", [&] { main.编辑->click(); }, drive);
  }
};

struct StaleCase {
  const char* name;
  QRadioButton* ui::MainWindow::*converted;
  QRadioButton* ui::MainWindow::*checkedNow;
};

TEST_F(MainWindowEditTest, RefusesWhenNothingIsConvertedOrTheFormatChangedSince) {
  EXPECT_FALSE(pressEdit().opened);
  EXPECT_EQ(dialogs.messages,
            (std::vector<ShownMessage>{
                {QStringLiteral("还未进行转换！"), toolkit::MessageKind::warningOk, QStringLiteral("警告")}}));

  const StaleCase cases[] = {
      {"16x16 converted, 32x32 checked", &ui::MainWindow::单选框1, &ui::MainWindow::单选框2},
      {"16x16 converted, both checked", &ui::MainWindow::单选框1, &ui::MainWindow::单选框3},
      {"both converted, 16x16 checked", &ui::MainWindow::单选框3, &ui::MainWindow::单选框1},
      {"32x32 converted, both checked", &ui::MainWindow::单选框2, &ui::MainWindow::单选框3},
      {"多尺寸 converted, both checked", &ui::MainWindow::单选框4, &ui::MainWindow::单选框3},
      {"both converted, 多尺寸 checked", &ui::MainWindow::单选框3, &ui::MainWindow::单选框4},
  };
  for (const StaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    convertPatterns(main.*c.converted);
    const std::optional<icon::Icon> converted = main.document().icon;
    (main.*c.checkedNow)->click();
    dialogs.messages.clear();
    EXPECT_FALSE(pressEdit().opened);
    EXPECT_EQ(dialogs.messages, (std::vector<ShownMessage>{{QStringLiteral("图标格式已改变，请重新转换！"),
                                                            toolkit::MessageKind::warningOk, QStringLiteral("警告")}}));
    EXPECT_EQ(main.document().icon, converted);
  }
}

TEST_F(MainWindowEditTest, WhatOkKeepsIsShownSavedAndClearedAndWhatIsDroppedIsNot) {
  convertPatterns(main.单选框3);
  icon::Icon want = *main.document().icon;
  for (icon::Image& image : want.images) icon::setPixel(image, {0, 0}, transparent);
  EXPECT_TRUE(pressEdit([](EditWindow& window) {
                click(window, {0, 0});
                pressLabel(window, window.标签2);
                click(window, {0, 0});
                window.按钮1->click();
              }).closedByDrive);
  EXPECT_EQ(main.document().icon, want);
  // The icon canvases show the edited images, the transparent cell on the checkerboard.
  for (toolkit::CanvasWidget* canvas : {main.图标画板1, main.图标画板2}) {
    EXPECT_EQ(pixelOf(canvas, 0, 0), toolkit::checkerLight);
    EXPECT_EQ(pixelOf(canvas, 1, 0), patternAt(1, 0));
  }

  // Dropped edits leave the icon and its canvases as they were.
  dialogs.answers = {toolkit::Answer::yes};
  const QImage shown16 = main.图标画板1->canvas().image();
  EXPECT_TRUE(pressEdit([](EditWindow& window) {
                click(window, {40, 40});
                window.按钮2->click();
              }).closedByDrive);
  EXPECT_EQ(main.document().icon, want);
  EXPECT_EQ(main.图标画板1->canvas().image(), shown16);

  const QString path = dir.filePath(QStringLiteral("edited.ico"));
  dialogs.files = {path};
  main.保存->click();
  EXPECT_EQ(toolkit::readWholeFile(path), icon::writeIconFile(want));
  EXPECT_EQ(pixelOf(main.图标画板1, 0, 0), toolkit::checkerLight) << "saving keeps the edited icon shown";

  main.清除->click();
  EXPECT_EQ(main.图标画板1->canvas().image().pixel(0, 0), toolkit::defaultColour().rgb());
  EXPECT_EQ(main.图标画板2->canvas().image().pixel(1, 0), toolkit::defaultColour().rgb());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
