// The multi-size format through the windows: a logo with soft transparent
// edges converted, edited at 16 and 32 and saved; undo over cells of partial
// alpha; the fill telling alpha apart; and the refusals when the format
// changed after converting.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "convert/conversion.h"
#include "readers/byte_order.h"
#include "icon/multi_size.h"
#include "support/modal.h"
#include "support/multi_size_check.h"
#include "support/scripted_dialogs.h"
#include "toolkit/checkerboard.h"
#include "toolkit/colour.h"
#include "toolkit/files.h"
#include "ui/edit/edit_window.h"
#include "ui/main/main_window.h"

namespace {

using icon::Size;
using ui::EditWindow;

constexpr icon::Colour red = icon::rgb(255, 0, 0);
const QString logoPath = QStringLiteral(QUORVEL_FIXTURES "/png/logo-300x200-alpha.png");

// Mouse events on 画板1 take drawing-area positions; its sunken edge is 1 pixel.
QPoint onGrid(int k, int column, int row) { return {1 + k * column + k / 2, 1 + k * row + k / 2}; }

void click(EditWindow& window, int k, int column, int row) {
  QTest::mouseClick(window.画板1, Qt::LeftButton, {}, onGrid(k, column, row));
}
// Through the window, as the platform delivers it.
void rightClick(EditWindow& window, int k, int column, int row) {
  QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, window.画板1->mapTo(&window, onGrid(k, column, row)));
}
void pressLabel(EditWindow& window, QWidget* label) {
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, label->mapTo(&window, label->rect().center()));
}
void key(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  focus->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), focus) << "the focus did not move";
  QTest::keyClick(focus, key, modifiers);
}

icon::Colour pixelOf(const toolkit::CanvasWidget* canvas, int x, int y) {
  return toolkit::fromQRgb(canvas->canvas().image().pixel(x, y));
}

// Within a level a channel: Qt composites icons with its own rounding.
bool near(icon::Colour a, icon::Colour b) {
  return std::abs(icon::redOf(a) - icon::redOf(b)) <= 1 && std::abs(icon::greenOf(a) - icon::greenOf(b)) <= 1 &&
         std::abs(icon::blueOf(a) - icon::blueOf(b)) <= 1;
}

class MultiSizeTest : public testing::Test {
 protected:
  app::State state;
  testing_support::ScriptedDialogs dialogs;
  ui::MainWindow main{state, dialogs, [](int) {}};
  QTemporaryDir dir;

  testing_support::ModalRun edit(const std::function<void(EditWindow&)>& drive) {
    const auto run = testing_support::runModal<EditWindow>(
        "the edit window", [&] { main.编辑->click(); },
        [&](EditWindow& window) {
          EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "the edit window did not become active";
          drive(window);
        });
    EXPECT_TRUE(run.opened) << "the edit window did not open";
    return run;
  }

  void chooseAndConvert(QRadioButton* format, const QString& path) {
    format->click();
    dialogs.files = {path, path};  // the two-image format asks twice
    main.选择图片->click();
    main.转换->click();
  }

  std::vector<QString> warnings() const {
    std::vector<QString> texts;
    for (const auto& m : dialogs.messages)
      if (m.kind == toolkit::MessageKind::warningOk) texts.push_back(m.text);
    return texts;
  }
};

// A cell of the 16 image (x, y from the top) of partial alpha, from the
// converted alpha bytes, bottom row first.
QPoint partlyTransparentCell(const icon::Bytes& alpha, int side) {
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const std::uint8_t a = alpha[static_cast<std::size_t>((side - 1 - y) * side + x)];
      if (a > 20 && a < 235) return {x, y};
    }
  return {-1, -1};
}

TEST_F(MultiSizeTest, ALogoWithSoftEdgesIsConvertedEditedAndSaved) {
  chooseAndConvert(main.单选框4, logoPath);
  ASSERT_TRUE(icon::isMultiSizeIcon(state.outputIcon)) << "no multi-size icon after converting";
  const icon::Bytes converted = state.outputIcon;
  EXPECT_TRUE(main.标签1->isVisibleTo(&main) && main.标签2->isVisibleTo(&main));

  // 图标效果 shows a soft edge as a colour over the checkerboard.
  const QPoint soft = partlyTransparentCell(state.alpha16, 16);
  ASSERT_GE(soft.x(), 0) << "the logo's 16 image has no soft edge";
  const std::size_t stored = static_cast<std::size_t>((15 - soft.y()) * 16 + soft.x());
  const std::uint8_t softAlpha = state.alpha16[stored];
  const std::uint8_t* bgr = state.pixelBlock16.data() + 3 * stored;
  const icon::Colour softColour = icon::rgb(bgr[2], bgr[1], bgr[0]);
  EXPECT_TRUE(near(pixelOf(main.图标画板1, soft.x(), soft.y()),
                   toolkit::overCheckerboard(softColour, softAlpha, soft.x(), soft.y())));

  edit([&](EditWindow& window) {
    EXPECT_TRUE(window.画板2->isVisible() && window.画板3->isVisible()) << "both previews";
    EXPECT_EQ(state.editSize, 1);
    // The soft cell in the grid and in the preview, over the checkerboard.
    const QPoint inside(16 * soft.x() + 4, 16 * soft.y() + 4);
    EXPECT_EQ(pixelOf(window.画板1, inside.x(), inside.y()),
              toolkit::overCheckerboard(softColour, softAlpha, inside.x(), inside.y()));
    EXPECT_EQ(pixelOf(window.画板2, soft.x(), soft.y()),
              toolkit::overCheckerboard(softColour, softAlpha, soft.x(), soft.y()));

    // The right button: a soft cell gives its colour, a clear one 透明色.
    rightClick(window, 16, soft.x(), soft.y());
    EXPECT_TRUE(window.单选框2->isChecked());
    EXPECT_EQ(window.颜色选择器1->colour(), softColour);
    rightClick(window, 16, 0, 0);
    EXPECT_TRUE(window.单选框1->isChecked()) << "the logo's corner has alpha 0";

    // Undo over the soft cell made transparent gives its alpha back.
    const icon::Bytes before = state.workingIcon16;
    click(window, 16, soft.x(), soft.y());
    EXPECT_EQ(icon::alphaPixel(state.workingIcon16, Size::x16, soft.x() + 1, soft.y() + 1)->alpha, 0);
    key(window.按钮1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state.workingIcon16, before) << "undo restores the partial alpha and colour";
    EXPECT_EQ(pixelOf(window.画板2, soft.x(), soft.y()),
              toolkit::overCheckerboard(softColour, softAlpha, soft.x(), soft.y()));
    key(window.按钮1, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(icon::alphaPixel(state.workingIcon16, Size::x16, soft.x() + 1, soft.y() + 1)->alpha, 0);

    // Red on the clear corner makes it opaque; then one cell of the 32 image.
    QTest::mouseClick(window.单选框2, Qt::LeftButton);
    window.颜色选择器1->setColour(red);
    click(window, 16, 0, 0);
    EXPECT_EQ(pixelOf(window.画板2, 0, 0), red);
    pressLabel(window, window.标签2);
    ASSERT_EQ(state.editSize, 2);
    click(window, 8, 31, 31);
    QTest::mouseClick(window.按钮1, Qt::LeftButton);
  });

  const QString saved = dir.filePath(QStringLiteral("logo.ico"));
  dialogs.files = {saved};
  main.保存->click();
  const icon::Bytes file = toolkit::readWholeFile(saved);
  for (const std::string& fault : multi_size_check::faults(file)) ADD_FAILURE() << fault;
  ASSERT_EQ(file.size(), converted.size());

  // Only the three edited pixels differ from the converted icon.
  std::vector<std::pair<int, int>> changed;  // (image side, y * side + x)
  for (std::size_t i = 0; i < 4; ++i) {
    const auto have = multi_size_check::bitmapPixels(file, i);
    const auto want = multi_size_check::bitmapPixels(converted, i);
    for (std::size_t p = 0; p < have.size(); ++p)
      if (have[p] != want[p]) changed.emplace_back(multi_size_check::sides[i], static_cast<int>(p));
  }
  EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{16, 0}, {16, soft.y() * 16 + soft.x()}, {32, 31 * 32 + 31}}));
  const auto sixteen = multi_size_check::bitmapPixels(file, 0);
  EXPECT_EQ(sixteen[0], 0xFFFF0000u) << "opaque red";
  EXPECT_EQ(sixteen[static_cast<std::size_t>(soft.y() * 16 + soft.x())], 0u) << "fully transparent";
  const std::size_t pngAt = le::get32(file.data() + 6 + 4 * 16 + 12);
  const std::size_t pngLength = le::get32(file.data() + 6 + 4 * 16 + 8);
  EXPECT_TRUE(std::equal(file.begin() + static_cast<std::ptrdiff_t>(pngAt),
                         file.begin() + static_cast<std::ptrdiff_t>(pngAt + pngLength),
                         converted.begin() + static_cast<std::ptrdiff_t>(pngAt)))
      << "the 256 image as converted";
}

TEST_F(MultiSizeTest, TheFillTellsCellsOfOneColourApartByTheirAlpha) {
  chooseAndConvert(main.单选框4, logoPath);
  ASSERT_TRUE(icon::isMultiSizeIcon(state.outputIcon));
  // The 16 image all one grey: its top half opaque, its bottom half at alpha 100.
  for (std::size_t i = 0; i < 256; ++i) {
    std::fill_n(state.pixelBlock16.begin() + static_cast<std::ptrdiff_t>(3 * i), 3, std::uint8_t{0x80});
    state.alpha16[i] = i < 128 ? 100 : 255;  // stored bottom row first
  }
  edit([&](EditWindow& window) {
    QTest::mouseClick(window.单选框2, Qt::LeftButton);
    window.颜色选择器1->setColour(red);
    window.复选框1->setChecked(true);
    click(window, 16, 3, 3);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const auto pixel = icon::alphaPixel(state.workingIcon16, Size::x16, x + 1, y + 1).value();
        if (y < 8)
          ASSERT_EQ(pixel, (icon::AlphaPixel{red, 255})) << x << "," << y;
        else
          ASSERT_EQ(pixel, (icon::AlphaPixel{icon::rgb(0x80, 0x80, 0x80), 100})) << x << "," << y;
      }
  });
}

TEST_F(MultiSizeTest, EditRefusesAnIconConvertedForAnotherFormat) {
  chooseAndConvert(main.单选框4, logoPath);
  main.单选框3->click();
  EXPECT_FALSE(testing_support::runModal<EditWindow>("the edit window", [&] { main.编辑->click(); },
                                                     [](EditWindow&) {}).opened);
  chooseAndConvert(main.单选框3, logoPath);
  dialogs.messages.clear();
  main.单选框4->click();
  EXPECT_FALSE(testing_support::runModal<EditWindow>("the edit window", [&] { main.编辑->click(); },
                                                     [](EditWindow&) {}).opened);
  EXPECT_EQ(warnings(), std::vector<QString>{QStringLiteral("图标格式已改变，请重新转换！")});
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
