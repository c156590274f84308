// "Windows预览": each cell the image Windows takes, at its real pixel size,
// following the painting; read in the light and the dark backdrop's pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "toolkit/places_preview.h"
#include "ui/edit/windows_preview.h"

namespace {

using convert::Format;
using toolkit::Backdrop;

// Every image of the format opaque in a colour of its own.
QRgb colourOf(int side) { return qRgb(side % 256, 255 - side % 256, 128); }

icon::Icon solidIcon(Format format) {
  icon::Icon icon;
  for (const convert::ImageLayout& layout : convert::imagesOf(format)) {
    icon::Image image = icon::blankImage(layout.side, layout.storage);
    const QRgb colour = colourOf(layout.side);
    for (int y = 0; y < layout.side; ++y)
      for (int x = 0; x < layout.side; ++x)
        icon::setPixel(image, {x, y},
                       {static_cast<std::uint8_t>(qBlue(colour)), static_cast<std::uint8_t>(qGreen(colour)),
                        static_cast<std::uint8_t>(qRed(colour)), 255});
    icon.images.push_back(std::move(image));
  }
  return icon;
}

std::size_t indexOf(const icon::Icon& icon, int side) {
  return static_cast<std::size_t>(icon.find(side) - icon.images.data());
}

// The preview shown in the viewport the edit window gives it by default.
class WindowsPreviewTest : public testing::Test {
 protected:
  void show(ui::WindowsPreview& preview) {
    preview.resize(350, 450);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview)) << "the preview was never shown";
    places = qobject_cast<toolkit::PlacesPreview*>(preview.widget());
    ASSERT_NE(places, nullptr) << "the scroll area does not hold the drawn table";
  }
  // The device pixel of the grabbed table under a point of its own.
  static QRgb grabbedAt(const QImage& grabbed, QPointF point) {
    const QPointF device = point * grabbed.devicePixelRatio();
    return grabbed.pixel(static_cast<int>(device.x()), static_cast<int>(device.y()));
  }

  toolkit::PlacesPreview* places = nullptr;
};

// Row by row, 7 scales to a row: title bar and menus, taskbar, Start.
constexpr std::size_t titleBarAt100 = 0;
constexpr std::size_t titleBarAt150 = 2;
constexpr std::size_t taskbarAt100 = 7;
constexpr std::size_t taskbarAt150 = 9;

TEST_F(WindowsPreviewTest, NamedAndDescribedCellByCellAndTheTaskbarAt150IsInView) {
  const icon::Icon icon = solidIcon(Format::multiSize);
  ui::WindowsPreview preview(nullptr, icon, Format::multiSize);
  EXPECT_EQ(preview.objectName(), QStringLiteral("Windows预览"));
  EXPECT_EQ(preview.accessibleName(), QStringLiteral("Windows预览"));
  ASSERT_NO_FATAL_FAILURE(show(preview));
  const QStringList lines = places->accessibleDescription().split(QLatin1Char('\n'));
  EXPECT_EQ(lines.size(), 21);
  EXPECT_TRUE(lines.contains(QStringLiteral("任务栏 150%: 36×36"))) << lines.join(QLatin1Char('|')).toStdString();

  const QRect viewport = preview.viewport()->rect();
  for (Backdrop backdrop : {Backdrop::light, Backdrop::dark}) {
    const QRect area = places->pictureArea(taskbarAt150, backdrop).toAlignedRect();
    EXPECT_TRUE(viewport.contains(QRect(places->mapTo(preview.viewport(), area.topLeft()), area.size())))
        << "the taskbar at 150 % needs scrolling";
  }

  icon::Icon favicon = solidIcon(Format::favicon);
  favicon.images.erase(favicon.images.begin() + 2);  // no 48: the shortcut is scaled up from the 32
  ui::WindowsPreview browser(nullptr, favicon, Format::favicon);
  ASSERT_NO_FATAL_FAILURE(show(browser));
  const QStringList browserLines = places->accessibleDescription().split(QLatin1Char('\n'));
  const QStringList expected{
      QStringLiteral("浏览器标签 100%: 16×16"),
      QStringLiteral("浏览器标签 150%: 24×24，由32缩小"),
      QStringLiteral("浏览器标签 200%: 32×32"),
      QStringLiteral("网站快捷方式 100%: 48×48，由32放大"),
      QStringLiteral("网站快捷方式 150%: 72×72，由32放大"),
      QStringLiteral("网站快捷方式 200%: 96×96，由32放大"),
  };
  EXPECT_EQ(browserLines, expected);
}

TEST_F(WindowsPreviewTest, AChangedImageIsRedrawnInEveryCellThatShowsIt) {
  icon::Icon icon = solidIcon(Format::multiSize);
  ui::WindowsPreview preview(nullptr, icon, Format::multiSize);
  ASSERT_NO_FATAL_FAILURE(show(preview));
  const QImage before = places->grab().toImage();
  ASSERT_EQ(grabbedAt(before, places->pictureArea(titleBarAt150, Backdrop::light).topLeft()), colourOf(24));

  icon::setPixel(*icon.find(24), {0, 0}, {0, 0, 255, 255});
  preview.imageChanged(indexOf(icon, 24));
  const QImage after = places->grab().toImage();
  for (std::size_t cell : {titleBarAt150, taskbarAt100})
    for (Backdrop backdrop : {Backdrop::light, Backdrop::dark}) {
      SCOPED_TRACE(cell);
      const QPointF corner = places->pictureArea(cell, backdrop).topLeft();
      EXPECT_EQ(grabbedAt(after, corner), qRgb(255, 0, 0));
      EXPECT_EQ(grabbedAt(after, corner + QPointF(1, 1)), colourOf(24)) << "only the changed pixel";
    }
  EXPECT_EQ(grabbedAt(after, places->pictureArea(titleBarAt100, Backdrop::light).topLeft()), colourOf(16))
      << "the 16 image did not change";
}

// Run at QT_SCALE_FACTOR=2 too: a 16 pixel cell stays 16 device pixels.
TEST_F(WindowsPreviewTest, RealPixelSizeAtAnyDisplayScale) {
  const icon::Icon icon = solidIcon(Format::multiSize);
  ui::WindowsPreview preview(nullptr, icon, Format::multiSize);
  ASSERT_NO_FATAL_FAILURE(show(preview));
  if (const char* scale = std::getenv("QT_SCALE_FACTOR")) {
    ASSERT_EQ(places->devicePixelRatioF(), std::atof(scale)) << "the display scale was not applied";
  }

  const QImage grabbed = places->grab().toImage();
  const qreal ratio = grabbed.devicePixelRatio();
  ASSERT_EQ(ratio, places->devicePixelRatioF());
  for (Backdrop backdrop : {Backdrop::light, Backdrop::dark}) {
    // Across the middle of the backdrop, device pixel by device pixel.
    const QRectF area = places->pictureArea(titleBarAt100, backdrop);
    const int y = static_cast<int>(area.center().y() * ratio);
    int run = 0;
    for (int x = static_cast<int>((area.left() - 4) * ratio); x < static_cast<int>((area.right() + 4) * ratio); ++x)
      run += grabbed.pixel(x, y) == colourOf(16);
    EXPECT_EQ(run, 16);
    EXPECT_EQ(grabbedAt(grabbed, area.topLeft() - QPointF(1 / ratio, 0)),
              backdrop == Backdrop::light ? qRgb(0xf3, 0xf3, 0xf3) : qRgb(0x20, 0x20, 0x20));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
