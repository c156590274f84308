// The files the icon writer lays out as an independent ICO reader (Qt's own
// plugin) sees them: the classic 24-bit files, and an icon of every size
// Windows asks for with soft transparent edges, its largest image a PNG.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <cstdlib>

#include "icon/icon_file.h"

namespace {

QByteArray bytesOf(const icon::Bytes& file) {
  return QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
}

icon::Image opaqueBlack(int side) {
  icon::Image image = icon::blankImage(side, icon::Storage::colour24WithMask);
  for (std::size_t i = 3; i < image.bgra.size(); i += 4) image.bgra[i] = 0xFF;
  return image;
}

TEST(ClassicIconsInAnotherReader, AreOpaqueBlackImagesOfTheRightSizes) {
  int argc = 0;
  QGuiApplication app(argc, nullptr);
  for (const std::vector<int>& sides : {std::vector{16}, std::vector{32}, std::vector{16, 32}}) {
    icon::Icon blank;
    for (int side : sides) blank.images.push_back(opaqueBlack(side));
    const auto file = icon::writeIconFile(blank);
    ASSERT_TRUE(file);
    QByteArray data = bytesOf(*file);
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "ico");
    ASSERT_EQ(reader.imageCount(), static_cast<int>(sides.size()));
    for (int side : sides) {
      const QImage image = reader.read();
      ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
      EXPECT_EQ(image.size(), QSize(side, side));
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) ASSERT_EQ(image.pixel(x, y), 0xFF000000u) << x << "," << y;
      reader.jumpToNextImage();
    }
  }
}

// Colours across, and alpha from 0 at the left edge to 255 at the right.
icon::Image softEdged(int side, icon::Storage storage) {
  icon::Image image = icon::blankImage(side, storage);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      icon::setPixel(image, {x, y},
                     {static_cast<std::uint8_t>(255 * y / side), static_cast<std::uint8_t>(x * 7),
                      static_cast<std::uint8_t>(255 - 255 * x / side),
                      static_cast<std::uint8_t>(side == 1 ? 255 : 255 * x / (side - 1))});
  return image;
}

TEST(AlphaIconInAnotherReader, GivesEveryImageWithItsAlpha) {
  int argc = 0;
  QGuiApplication app(argc, nullptr);
  icon::Icon icon;
  for (int side : {16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96})
    icon.images.push_back(softEdged(side, icon::Storage::colour32WithMask));
  icon.images.push_back(softEdged(256, icon::Storage::png));
  const auto file = icon::writeIconFile(icon);
  ASSERT_TRUE(file);

  QByteArray data = bytesOf(*file);
  QBuffer buffer(&data);
  QImageReader reader(&buffer, "ico");
  ASSERT_EQ(reader.imageCount(), static_cast<int>(icon.images.size()));
  for (const icon::Image& want : icon.images) {
    const int side = want.side;
    QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << side << ": " << reader.errorString().toStdString();
    ASSERT_EQ(image.size(), QSize(side, side));
    // Qt keeps icons premultiplied, which loses the colour of nearly
    // transparent pixels: compare premultiplied, within a level for its rounding.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const QRgb have = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
        const icon::Pixel p = icon::pixelAt(want, {x, y});
        const QRgb pixel = qPremultiply(qRgba(p.red, p.green, p.blue, p.alpha));
        for (int shift : {0, 8, 16, 24})
          ASSERT_LE(std::abs(static_cast<int>(have >> shift & 0xFF) - static_cast<int>(pixel >> shift & 0xFF)), 1)
              << side << " at " << x << "," << y << ": have " << std::hex << have << ", want " << pixel;
      }
    reader.jumpToNextImage();
  }
}

}  // namespace
