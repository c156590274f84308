// The edit window over the icons of 多尺寸 and 网站图标: their 16 and 32
// images edited with soft transparent edges, undo over cells of partial
// alpha, the fill telling alpha apart, and every other size kept as given;
// and the main window showing soft edges, converted and edited.

#include <gtest/gtest.h>

#include "edit_window_driver.h"
#include "support/scripted_dialogs.h"
#include "toolkit/checkerboard.h"
#include "ui/main/main_window.h"

namespace {

using convert::Format;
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

class MultiSizeTest : public testing::Test {
 protected:
  testing_support::ScriptedDialogs dialogs;
  QWidget opener;
};

TEST_F(MultiSizeTest, SixteenAndThirtyTwoAreEditedWithTheirAlphaAndTheOtherSizesStay) {
  for (const auto& [name, format] : {std::pair{"多尺寸", Format::multiSize}, std::pair{"网站图标", Format::favicon}}) {
    SCOPED_TRACE(name);
    const icon::Icon given = softIcon(format);
    const icon::Cell soft{3, 5};
    const icon::Colour softColour = patternAt(soft.column, soft.row);
    const std::uint8_t softAlpha = softEdge(soft.column, soft.row);
    ASSERT_TRUE(softAlpha > 0 && softAlpha < 255) << "the soft cell is not partly transparent";

    const Opening opening = edit(given, format, dialogs, opener, [&](EditWindow& window) {
      EXPECT_TRUE(window.画板2->isVisible() && window.画板3->isVisible()) << "both previews";
      EXPECT_EQ(window.标签1->backgroundColour(), icon::rgb(0, 0, 255)) << "the 16 image on the grid";
      // The soft cell in the grid and in the preview, over the checkerboard.
      const QPoint inside(16 * soft.column + 4, 16 * soft.row + 4);
      EXPECT_EQ(pixelOf(window.画板1, inside.x(), inside.y()),
                toolkit::overCheckerboard(softColour, softAlpha, inside.x(), inside.y()));
      EXPECT_EQ(pixelOf(window.画板2, soft.column, soft.row),
                toolkit::overCheckerboard(softColour, softAlpha, soft.column, soft.row));

      // The right button: a soft cell gives its colour, a clear one 透明色.
      rightClick(window, cellAt(16, soft.column, soft.row));
      EXPECT_TRUE(window.单选框2->isChecked());
      EXPECT_EQ(window.颜色选择器1->colour(), softColour);
      rightClick(window, cellAt(16, 0, 0));
      EXPECT_TRUE(window.单选框1->isChecked()) << "the corner has alpha 0";

      // Undo over the soft cell made transparent gives its colour and alpha back.
      click(window, cellAt(16, soft.column, soft.row));
      EXPECT_EQ(pixel(window.icon(), 16, soft.column, soft.row).alpha, 0);
      undo(window.按钮1);
      EXPECT_EQ(window.icon(), given) << "undo restores the partial alpha and colour";
      EXPECT_EQ(pixelOf(window.画板2, soft.column, soft.row),
                toolkit::overCheckerboard(softColour, softAlpha, soft.column, soft.row));
      redo(window.按钮1);
      EXPECT_EQ(pixel(window.icon(), 16, soft.column, soft.row).alpha, 0);

      // Red on the clear corner makes it opaque; then one cell of the 32 image.
      choosePalette(window, red);
      click(window, cellAt(16, 0, 0));
      EXPECT_EQ(pixelOf(window.画板2, 0, 0), red);
      pressLabel(window, window.标签2);
      click(window, cellAt(8, 31, 31));
      EXPECT_EQ(pixelOf(window.画板3, 31, 31), red);
      QTest::mouseClick(window.按钮1, Qt::LeftButton);
    });

    // Only the three edited pixels differ from the icon given.
    icon::Icon want = given;
    icon::setPixel(*want.find(16), {0, 0}, opaque(red));
    icon::setPixel(*want.find(16), soft, icon::Pixel{});
    icon::setPixel(*want.find(32), {31, 31}, opaque(red));
    EXPECT_EQ(opening.kept, want);
  }
}

TEST_F(MultiSizeTest, TheFillTellsCellsOfOneColourApartByTheirAlpha) {
  // The 16 image all one grey: its top half opaque, its bottom half at alpha 100.
  icon::Icon given = softIcon(Format::multiSize);
  icon::Image& sixteen = *given.find(16);
  const icon::Pixel grey{0x80, 0x80, 0x80, 255};
  const icon::Pixel softGrey{0x80, 0x80, 0x80, 100};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) icon::setPixel(sixteen, {x, y}, y < 8 ? grey : softGrey);

  edit(given, Format::multiSize, dialogs, opener, [&](EditWindow& window) {
    choosePalette(window, red);
    window.复选框1->setChecked(true);
    click(window, cellAt(16, 3, 3));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(pixel(window.icon(), 16, x, y), y < 8 ? opaque(red) : softGrey) << x << "," << y;
  });
}

// Within a level a channel: Qt composites icons with its own rounding.
bool near(icon::Colour a, icon::Colour b) {
  return std::abs(icon::redOf(a) - icon::redOf(b)) <= 1 && std::abs(icon::greenOf(a) - icon::greenOf(b)) <= 1 &&
         std::abs(icon::blueOf(a) - icon::blueOf(b)) <= 1;
}

TEST_F(MultiSizeTest, TheMainWindowShowsTheConvertedAndTheEditedSoftEdgesOverTheCheckerboard) {
  ui::MainWindow main{dialogs, [](int) {}};
  main.单选框4->click();
  dialogs.fileLists = {QStringList{QStringLiteral(QUORVEL_FIXTURES "/png/logo-300x200-alpha.png")}};
  main.选择图片->click();
  main.转换->click();
  ASSERT_TRUE(main.document().icon) << "the logo was not converted";
  const icon::Image* sixteen = main.document().icon->find(16);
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

  // Red painted over the soft cell: opaque once 确定 keeps it.
  EXPECT_TRUE(testing_support::runModal<EditWindow>(
                  "the edit window", [&] { main.编辑->click(); },
                  [&](EditWindow& window) {
                    choosePalette(window, red);
                    click(window, cellAt(16, soft->column, soft->row));
                    window.按钮1->click();
                  })
                  .closedByDrive);
  EXPECT_TRUE(shows(opaque(red))) << "as edited";
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
