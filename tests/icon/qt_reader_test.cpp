// The files we write as an independent ICO reader (Qt's own plugin) sees
// them: the blank classic files, and a multi-size icon made from a picture
// with soft transparent edges.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <cstdlib>

#include "readers/byte_order.h"
#include "icon/multi_size.h"
#include "icon/operations.h"
#include "tests/support/multi_size_check.h"
#include "convert/conversion.h"
#include "toolkit/picture.h"
#include "readers/readers.h"

namespace {

struct Expected {
  icon::Layout layout;
  std::vector<int> sides;
};

TEST(BlankIconsInAnotherReader, AreOpaqueBlackImagesOfTheRightSizes) {
  int argc = 0;
  QGuiApplication app(argc, nullptr);
  for (const Expected& want : {Expected{icon::Layout::single16, {16}}, Expected{icon::Layout::single32, {32}},
                               Expected{icon::Layout::both, {16, 32}}}) {
    const icon::Bytes blank = icon::blankIcon(want.layout);
    QByteArray data(reinterpret_cast<const char*>(blank.data()), static_cast<qsizetype>(blank.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "ico");
    ASSERT_EQ(reader.imageCount(), static_cast<int>(want.sides.size()));
    for (int side : want.sides) {
      const QImage image = reader.read();
      ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
      EXPECT_EQ(image.size(), QSize(side, side));
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) ASSERT_EQ(image.pixel(x, y), 0xFF000000u) << x << "," << y;
      reader.jumpToNextImage();
    }
  }
}

std::vector<std::uint32_t> pngPixels(const icon::Bytes& file) {
  const std::size_t at = le::get32(file.data() + 6 + 4 * 16 + 12);
  const std::size_t length = le::get32(file.data() + 6 + 4 * 16 + 8);
  const auto png = readers::readPng(readers::ByteView(file).subspan(at, length));
  return png ? png->argb : std::vector<std::uint32_t>();
}

TEST(MultiSizeIconInAnotherReader, GivesAllFiveImagesWithTheirAlpha) {
  int argc = 0;
  QGuiApplication app(argc, nullptr);
  const auto picture = toolkit::readPictureFile(QStringLiteral(QUORVEL_FIXTURES "/png/logo-300x200-alpha.png"));
  ASSERT_TRUE(picture) << "the fixture did not decode";
  const auto converted = convert::convertMultiSize(*picture, {});
  ASSERT_TRUE(converted);
  const icon::Bytes& file = converted->file;
  for (const std::string& fault : multi_size_check::faults(file)) ADD_FAILURE() << fault;

  QByteArray data(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, "ico");
  ASSERT_EQ(reader.imageCount(), 5);
  for (std::size_t i = 0; i < multi_size_check::sides.size(); ++i) {
    const int side = multi_size_check::sides[i];
    // What the file holds, read independently: the bitmaps by the directory, the PNG by our reader.
    const std::vector<std::uint32_t> want = i < 4 ? multi_size_check::bitmapPixels(file, i) : pngPixels(file);
    QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << side << ": " << reader.errorString().toStdString();
    ASSERT_EQ(image.size(), QSize(side, side));
    ASSERT_EQ(want.size(), static_cast<std::size_t>(side * side));
    // Qt keeps icons premultiplied, which loses the colour of nearly
    // transparent pixels: compare premultiplied, within a level for its rounding.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const QRgb have = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
        const QRgb pixel = qPremultiply(want[static_cast<std::size_t>(y * side + x)]);
        for (int shift : {0, 8, 16, 24})
          ASSERT_LE(std::abs(static_cast<int>(have >> shift & 0xFF) - static_cast<int>(pixel >> shift & 0xFF)), 1)
              << side << " at " << x << "," << y << ": have " << std::hex << have << ", want " << pixel;
      }
    reader.jumpToNextImage();
  }
}

}  // namespace
