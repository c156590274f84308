// The edit window of 多尺寸 and 网站图标: every size on its own grid with
// its own history, the tools at any size, straight lines, the grid that
// fits the window and zooms, what "确定" keeps, and the main window opening
// it and showing what it kept.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QScrollBar>

#include "edit_window_driver.h"
#include "support/scripted_dialogs.h"
#include "toolkit/checkerboard.h"
#include "toolkit/icon_image.h"
#include "ui/edit/sizes_edit_window.h"
#include "ui/main/main_window.h"

namespace {

using convert::Format;
using ui::SizesEditWindow;
using namespace edit_driver;

constexpr icon::Colour red = icon::rgb(255, 0, 0);

// Clear at the left edge, softer towards it: alpha 0 in column 0, opaque
// from column 7 on.
std::uint8_t softEdge(int x, int) { return static_cast<std::uint8_t>(std::min(255, 40 * x)); }

// Every image of the format, pattern pixels with a soft left edge.
icon::Icon softIcon(Format format) {
  icon::Icon icon;
  for (const convert::ImageLayout& layout : convert::imagesOf(format))
    icon.images.push_back(patternImage(layout.side, layout.storage, softEdge));
  return icon;
}

std::size_t editedOfSide(const SizesEditWindow& window, int side) {
  for (std::size_t edited = 0; edited < window.尺寸按钮.size(); ++edited)
    if (window.尺寸按钮[edited]->text() == QStringLiteral("%1×%1").arg(side)) return edited;
  ADD_FAILURE() << "no button for side " << side;
  return 0;
}

// The size chosen as a user does: a click on its button.
void chooseSize(SizesEditWindow& window, int side) {
  QTest::mouseClick(window.尺寸按钮[editedOfSide(window, side)], Qt::LeftButton);
  ASSERT_EQ(window.网格->side(), side) << "the grid did not switch";
}

QWidget* grid(SizesEditWindow& window) { return window.网格->surface(); }

// Sent as the platform delivers them: QTest would take the point (0, 0),
// the whole first cell at one pixel a cell, for the widget's middle.
void sendMouse(SizesEditWindow& window, QEvent::Type type, icon::Cell cell, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = {}) {
  const QPoint at = window.网格->cellRect(cell).center();
  window.网格->ensureVisible(at.x(), at.y());
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
  QMouseEvent event(type, at, grid(window)->mapToGlobal(at), button, held, modifiers);
  QApplication::sendEvent(grid(window), &event);
}
void clickCell(SizesEditWindow& window, icon::Cell cell, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {}) {
  sendMouse(window, QEvent::MouseButtonPress, cell, button, modifiers);
  sendMouse(window, QEvent::MouseButtonRelease, cell, button, modifiers);
}

// The grid's pixel at a cell's centre, as drawn, with the keyboard cursor
// (which rings the cell it is on) elsewhere.
QRgb gridShows(SizesEditWindow& window, icon::Cell cell) {
  window.按钮1->setFocus();
  return grid(window)->grab().toImage().pixel(window.网格->cellRect(cell).center());
}

class SizesEditWindowTest : public testing::Test {
 protected:
  testing_support::ScriptedDialogs dialogs;
  QWidget opener;
};

TEST_F(SizesEditWindowTest, ListsEverySizeByNameWithItsThumbnailAtActualSizeInTheTabOrder) {
  for (const auto& [name, format] : {std::pair{"多尺寸", Format::multiSize}, std::pair{"网站图标", Format::favicon}}) {
    SCOPED_TRACE(name);
    const icon::Icon given = softIcon(format);
    edit<SizesEditWindow>(given, format, dialogs, opener, [&](SizesEditWindow& window) {
      ASSERT_EQ(window.尺寸按钮.size(), given.images.size());
      EXPECT_TRUE(window.尺寸按钮[0]->isChecked()) << "the smallest size is on the grid";
      EXPECT_EQ(window.网格->side(), given.images[0].side);
      for (std::size_t i = 0; i < given.images.size(); ++i) {
        toolkit::ThumbnailButton* button = window.尺寸按钮[i];
        const int side = given.images[i].side;
        const QString sizeName = QStringLiteral("%1×%1").arg(side);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), sizeName);
        EXPECT_EQ(button->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << sizeName.toStdString();
        EXPECT_EQ(button->shown(), toolkit::shownOverCheckerboard(given.images[i])) << sizeName.toStdString();
      }
      // Tab walks the sizes in order.
      window.尺寸按钮[0]->setFocus();
      for (std::size_t i = 1; i < window.尺寸按钮.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), window.尺寸按钮[i]) << "Tab from size " << i - 1;
      }
      for (QWidget* control : window.findChildren<QWidget*>())
        if (control->isVisible() && control->focusPolicy() != Qt::NoFocus) {
          EXPECT_FALSE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty())
              << control->metaObject()->className() << " " << control->objectName().toStdString();
        }
    });
  }
}

// Paint, pick, fill and undo at sizes small, middle and largest: each acts
// on that size alone, shows on its grid and thumbnail, and keeps its own
// history while another size is edited.
TEST_F(SizesEditWindowTest, EveryToolWorksAtEverySizeWithAHistoryForEach) {
  const icon::Icon given = softIcon(Format::multiSize);
  for (int side : {20, 48, 256}) {
    SCOPED_TRACE(side);
    const icon::Cell last{side - 1, side - 1};
    const icon::Cell soft{3, side / 2};
    const Opening opening = edit<SizesEditWindow>(given, Format::multiSize, dialogs, opener, [&](SizesEditWindow& window) {
      chooseSize(window, side);
      const std::size_t edited = editedOfSide(window, side);

      // The right button: a soft cell gives its colour, a clear one 透明色.
      clickCell(window, soft, Qt::RightButton);
      EXPECT_TRUE(window.单选框2->isChecked());
      EXPECT_EQ(window.颜色选择器1->colour(), patternAt(soft.column, soft.row));
      clickCell(window, {0, 0}, Qt::RightButton);
      EXPECT_TRUE(window.单选框1->isChecked()) << "column 0 has alpha 0";

      // Red on the last cell: in the model, the grid and the thumbnail.
      choosePalette(window, red);
      clickCell(window, last);
      EXPECT_EQ(pixel(window.icon(), side, last.column, last.row), opaque(red));
      EXPECT_EQ(gridShows(window, last), qRgb(255, 0, 0));
      EXPECT_EQ(window.尺寸按钮[edited]->shown().pixel(last.column, last.row), qRgb(255, 0, 0));

      // Another size's stroke and undo leave this size's history alone.
      chooseSize(window, 16);
      clickCell(window, {1, 1});
      undo(grid(window));
      EXPECT_EQ(*window.icon().find(16), *given.find(16));
      undo(grid(window));
      EXPECT_EQ(*window.icon().find(16), *given.find(16)) << "a second undo at 16 has nothing to take back";
      chooseSize(window, side);
      EXPECT_EQ(pixel(window.icon(), side, last.column, last.row), opaque(red)) << "the other size's undo";

      // The fill covers the clear column 0, and nothing else.
      window.复选框1->setChecked(true);
      clickCell(window, {0, 0});
      window.复选框1->setChecked(false);
      for (int row = 0; row < side; ++row) ASSERT_EQ(pixel(window.icon(), side, 0, row), opaque(red)) << row;
      EXPECT_EQ(pixel(window.icon(), side, 1, 0).alpha, softEdge(1, 0));

      // Undo takes the fill back whole, then the cell.
      undo(grid(window));
      EXPECT_EQ(pixel(window.icon(), side, 0, side / 2).alpha, 0);
      EXPECT_EQ(pixel(window.icon(), side, last.column, last.row), opaque(red));
      undo(grid(window));
      EXPECT_EQ(window.icon(), given);
      EXPECT_EQ(gridShows(window, last), toolkit::shownPixel(icon::pixelAt(*given.find(side), last), last));
      redo(grid(window));
      QTest::mouseClick(window.按钮1, Qt::LeftButton);
    });
    // Only the redone cell differs.
    icon::Icon want = given;
    icon::setPixel(*want.find(side), last, opaque(red));
    EXPECT_EQ(opening.kept, want);
  }
}

TEST_F(SizesEditWindowTest, ShiftClickPaintsTheStraightLineFromTheCellPaintedLastAsOneStep) {
  const icon::Icon given = softIcon(Format::multiSize);
  edit<SizesEditWindow>(given, Format::multiSize, dialogs, opener, [&](SizesEditWindow& window) {
    chooseSize(window, 48);
    choosePalette(window, red);
    clickCell(window, {2, 3});
    clickCell(window, {40, 20}, Qt::LeftButton, Qt::ShiftModifier);
    for (const icon::Cell& cell : icon::cellsOnLine({2, 3}, {40, 20}))
      EXPECT_EQ(pixel(window.icon(), 48, cell.column, cell.row), opaque(red)) << cell.column << "," << cell.row;
    undo(grid(window));
    EXPECT_EQ(pixel(window.icon(), 48, 40, 20), pixel(given, 48, 40, 20)) << "the line is one step";
    EXPECT_EQ(pixel(window.icon(), 48, 2, 3), opaque(red)) << "the first click is a step of its own";
  });
}

TEST_F(SizesEditWindowTest, WindowsPreviewFollowsThePainting) {
  edit<SizesEditWindow>(softIcon(Format::multiSize), Format::multiSize, dialogs, opener, [&](SizesEditWindow& window) {
    ASSERT_EQ(window.Windows预览->accessibleName(), QStringLiteral("Windows预览"));
    const QImage before = window.Windows预览->widget()->grab().toImage();
    // The 24 image, which the title bar shows at 150 % and the taskbar at 100 %, all red.
    chooseSize(window, 24);
    choosePalette(window, red);
    window.复选框1->setChecked(true);
    clickCell(window, {0, 0});
    clickCell(window, {23, 23});
    ASSERT_EQ(pixel(window.icon(), 24, 0, 0), opaque(red));
    ASSERT_EQ(pixel(window.icon(), 24, 23, 23), opaque(red));
    EXPECT_NE(window.Windows预览->widget()->grab().toImage(), before) << "the preview still shows the old 24 image";
  });
}

// The grid fills the space it has with whole-pixel square cells, and a
// larger window gives larger cells.
TEST_F(SizesEditWindowTest, TheGridFitsTheWindowAsItIsResized) {
  edit<SizesEditWindow>(softIcon(Format::multiSize), Format::multiSize, dialogs, opener,
                        [&](SizesEditWindow& window) {
                          chooseSize(window, 48);
                          int previous = 0;
                          for (QSize size : {QSize(640, 440), QSize(960, 640), QSize(1400, 1000)}) {
                            window.resize(size);
                            QApplication::processEvents();
                            const QSize view = window.网格->viewport()->size();
                            EXPECT_EQ(window.网格->cellSide(), toolkit::fittingCellSide(view, 48))
                                << size.width() << "x" << size.height();
                            EXPECT_GT(window.网格->cellSide(), previous);
                            previous = window.网格->cellSide();
                            // Centred: the same space on either side.
                            const QRect surface = grid(window)->geometry();
                            EXPECT_LE(std::abs(surface.left() - (view.width() - surface.right() - 1)), 1);
                          }
                        });
}

TEST_F(SizesEditWindowTest, ZoomKeepsTheCursorsCellInViewAndTheKeysPaintAtTheLargestSize) {
  edit<SizesEditWindow>(softIcon(Format::multiSize), Format::multiSize, dialogs, opener,
                        [&](SizesEditWindow& window) {
                          chooseSize(window, 256);
                          choosePalette(window, red);
                          grid(window)->setFocus();
                          // The cursor to the bottom-right corner, then zoomed in well past the view.
                          for (int i = 0; i < 255; ++i) QTest::keyClick(grid(window), Qt::Key_Right);
                          for (int i = 0; i < 255; ++i) QTest::keyClick(grid(window), Qt::Key_Down);
                          const auto inView = [&](icon::Cell cell) {
                            const QRect seen(grid(window)->mapFrom(window.网格->viewport(), QPoint(0, 0)),
                                             window.网格->viewport()->size());
                            return seen.contains(window.网格->cellRect(cell));
                          };
                          const int fitted = window.网格->cellSide();
                          for (int i = 0; i < 6; ++i) {
                            QTest::keyClick(grid(window), Qt::Key_Equal, Qt::ControlModifier);
                            EXPECT_TRUE(inView({255, 255})) << "after zooming in to " << window.网格->cellSide();
                          }
                          EXPECT_GT(window.网格->cellSide(), fitted);
                          QTest::keyClick(grid(window), Qt::Key_Space);
                          EXPECT_EQ(pixel(window.icon(), 256, 255, 255), opaque(red));
                          // Shift+Left paints along the bottom row; the cursor stays in view.
                          for (int i = 0; i < 40; ++i) QTest::keyClick(grid(window), Qt::Key_Left, Qt::ShiftModifier);
                          EXPECT_EQ(pixel(window.icon(), 256, 215, 255), opaque(red));
                          EXPECT_TRUE(inView({215, 255})) << "the cursor scrolled out of view";
                          for (int i = 0; i < 3; ++i) {
                            QTest::keyClick(grid(window), Qt::Key_Minus, Qt::ControlModifier);
                            EXPECT_TRUE(inView({215, 255})) << "after zooming out to " << window.网格->cellSide();
                          }
                          QTest::keyClick(grid(window), Qt::Key_0, Qt::ControlModifier);
                          EXPECT_EQ(window.网格->cellSide(), fitted) << "Ctrl+0 fits the view again";
                        });
}

TEST_F(SizesEditWindowTest, CancelAsksAndTheEditsOfAnAnsweredYesAreDropped) {
  const icon::Icon given = softIcon(Format::favicon);
  dialogs.answers = {toolkit::Answer::no, toolkit::Answer::yes};
  const Opening opening = edit<SizesEditWindow>(given, Format::favicon, dialogs, opener, [&](SizesEditWindow& window) {
    chooseSize(window, 48);
    clickCell(window, {10, 10});
    QTest::mouseClick(window.按钮2, Qt::LeftButton);
    EXPECT_TRUE(window.isVisible()) << "no keeps editing";
    QTest::mouseClick(window.按钮2, Qt::LeftButton);
  });
  EXPECT_FALSE(opening.kept);
  EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(SizesEditWindowTest, TheFillTellsCellsOfOneColourApartByTheirAlpha) {
  // The 16 image all one grey: its top half opaque, its bottom half at alpha 100.
  icon::Icon given = softIcon(Format::multiSize);
  icon::Image& sixteen = *given.find(16);
  const icon::Pixel grey{0x80, 0x80, 0x80, 255};
  const icon::Pixel softGrey{0x80, 0x80, 0x80, 100};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) icon::setPixel(sixteen, {x, y}, y < 8 ? grey : softGrey);

  edit<SizesEditWindow>(given, Format::multiSize, dialogs, opener, [&](SizesEditWindow& window) {
    choosePalette(window, red);
    window.复选框1->setChecked(true);
    clickCell(window, {3, 3});
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(pixel(window.icon(), 16, x, y), y < 8 ? opaque(red) : softGrey) << x << "," << y;
  });
}

// Within a level a channel: Qt composites icons with its own rounding.
bool near(icon::Colour a, icon::Colour b) {
  return std::abs(icon::redOf(a) - icon::redOf(b)) <= 1 && std::abs(icon::greenOf(a) - icon::greenOf(b)) <= 1 &&
         std::abs(icon::blueOf(a) - icon::blueOf(b)) <= 1;
}

TEST_F(SizesEditWindowTest, TheMainWindowOpensItForTheFormatsOfManySizesAndShowsWhatItKept) {
  ui::MainWindow main{dialogs, [](int) {}};
  main.单选框4->click();
  dialogs.fileLists = {QStringList{QStringLiteral(QUORVEL_FIXTURES "/png/logo-300x200-alpha.png")}};
  main.选择图片->click();
  main.转换->click();
  ASSERT_TRUE(main.document().icon) << "the logo was not converted";
  const icon::Icon converted = *main.document().icon;
  const icon::Image* sixteen = converted.find(16);
  ASSERT_NE(sixteen, nullptr);
  std::optional<icon::Cell> soft;
  for (int y = 0; y < 16 && !soft; ++y)
    for (int x = 0; x < 16 && !soft; ++x)
      if (const std::uint8_t a = icon::pixelAt(*sixteen, {x, y}).alpha; a > 20 && a < 235) soft = icon::Cell{x, y};
  ASSERT_TRUE(soft) << "the logo's 16 image has no soft edge";
  const auto shows = [&](const icon::Pixel& pixel) {
    return near(pixelOf(main.图标画板1, soft->column, soft->row),
                toolkit::overCheckerboard(icon::rgb(pixel.red, pixel.green, pixel.blue), pixel.alpha, soft->column,
                                          soft->row));
  };
  EXPECT_TRUE(shows(icon::pixelAt(*sixteen, *soft))) << "as converted";

  // Red over the soft cell of the 16 and one cell of the 48: opaque once 确定 keeps them.
  EXPECT_TRUE(testing_support::runModal<SizesEditWindow>(
                  "the edit window", [&] { main.编辑->click(); },
                  [&](SizesEditWindow& window) {
                    choosePalette(window, red);
                    clickCell(window, *soft);
                    chooseSize(window, 48);
                    clickCell(window, {47, 0});
                    window.按钮1->click();
                  })
                  .closedByDrive);
  EXPECT_TRUE(shows(opaque(red))) << "as edited";
  icon::Icon want = converted;
  icon::setPixel(*want.find(16), *soft, opaque(red));
  icon::setPixel(*want.find(48), {47, 0}, opaque(red));
  EXPECT_EQ(*main.document().icon, want) << "every other pixel of every size as converted";
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
