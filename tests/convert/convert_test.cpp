// The classic formats' conversion from decoded pictures to icons, and the
// check that an icon still fits its format, without any window.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <cmath>
#include <functional>

#include "convert/make_icon.h"
#include "icon/icon_file.h"
#include "support/pictures.h"
#include "toolkit/picture.h"

namespace {

using convert::Format;
using testing_support::bmp24;
using testing_support::patternColour;

// Reads a fixture file whole from the QUORVEL_FIXTURES directory. A file that cannot be opened
// gives empty bytes, so callers see it as a picture that does not decode, not as an error here.
icon::Bytes fixture(const char* path) {
  QFile file(QStringLiteral(QUORVEL_FIXTURES "/") + QString::fromUtf8(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return icon::Bytes(bytes.begin(), bytes.end());
}

toolkit::PictureRef decoded(const icon::Bytes& file) { return toolkit::decodePicture(file); }

// What an image holds at one pixel, y from the top.
struct IconPixel {
  QRgb colour;
  bool transparent;
};

// The image is side x side pixels of four bytes each, in blue, green, red, alpha order, row after
// row. Pixel (3, 2) of a 16-pixel image starts at byte 4 x (2 x 16 + 3) = 140. qRgb always makes
// the colour fully opaque, so colours are compared against 0xFF000000-based values. Only an alpha
// byte of exactly 0 counts as transparent.
IconPixel pixelAt(const icon::Image& image, int x, int y) {
  const std::uint8_t* p = &image.bgra[4 * (static_cast<std::size_t>(y) * image.side + x)];
  return {qRgb(p[2], p[1], p[0]), p[3] == 0};
}

// Straight-alpha 0xAARRGGBB of picture pixel (x, y).
using Source = std::function<QRgb(int x, int y)>;

// The area average of the picture under icon pixel (x, y) when the picture
// is drawn into `place`: the overlap of every picture pixel, by definition.
struct Average {
  // The coverage-weighted mean alpha over the icon pixel's area: 255 when every covered picture
  // pixel is opaque, 0 when none has any alpha.
  double alpha;  // 0..255
  double red, green, blue;
};

// Maps the icon pixel back into picture coordinates. With a 13-pixel-wide picture in a 16-pixel
// place, sx is 0.8125, so icon x = 1 spans picture x 0.8125 to 1.625: it covers 0.1875 of pixel 0
// and 0.625 of pixel 1. Each picture pixel's colour is weighted by its cover times its alpha, so
// transparent pixels add nothing to the colour. Alpha is the summed weight divided by the full
// area sx x sy.
Average averageAt(const Source& source, QSize picture, QRect place, int x, int y) {
  const double sx = static_cast<double>(picture.width()) / place.width();
  const double sy = static_cast<double>(picture.height()) / place.height();
  const double left = (x - place.x()) * sx, right = left + sx;
  const double top = (y - place.y()) * sy, bottom = top + sy;
  double weight = 0, red = 0, green = 0, blue = 0;
  // The loops start at the truncated near edge and stop before the far edge. A far edge that lands
  // exactly on a whole number therefore adds no picture pixel with zero cover.
  for (int j = static_cast<int>(top); j < bottom; ++j)
    for (int i = static_cast<int>(left); i < right; ++i) {
      const double cover = (std::min(right, i + 1.0) - std::max(left, static_cast<double>(i))) *
                           (std::min(bottom, j + 1.0) - std::max(top, static_cast<double>(j)));
      const QRgb p = source(i, j);
      const double w = cover * qAlpha(p);
      weight += w;
      red += w * qRed(p);
      green += w * qGreen(p);
      blue += w * qBlue(p);
    }
  // No weight means every covered pixel had alpha 0, so there is no colour to average. The
  // all-zero result counts as transparent in the check below.
  if (weight == 0) return {0, 0, 0, 0};
  return {weight / (sx * sy), red / weight, green / weight, blue / weight};
}

// Checks one image of an icon against the area average of the picture drawn
// into `place`, transparent outside it. A pixel whose average alpha lies
// within `tieMargin` of the threshold may go either way.
void expectAreaAverage(const icon::Image& image, const Source& source, QSize picture, QRect place, int tolerance) {
  // Pixels outside `place` must be transparent black. Inside, an average alpha below 127.5 must
  // give transparent black and one above it an opaque pixel, each channel within `tolerance` of
  // the average. Averages within 1e-6 of 127.5 are skipped, since either side is allowed. A failed
  // assertion ends the check at the first wrong pixel.
  const int side = image.side;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const IconPixel have = pixelAt(image, x, y);
      if (!place.contains(x, y)) {
        ASSERT_TRUE(have.transparent && have.colour == qRgb(0, 0, 0)) << "margin pixel " << x << "," << y;
        continue;
      }
      const Average want = averageAt(source, picture, place, x, y);
      if (std::abs(want.alpha - 127.5) < 1e-6) continue;
      const bool transparent = want.alpha < 127.5;
      ASSERT_EQ(have.transparent, transparent) << "pixel " << x << "," << y << " alpha " << want.alpha;
      if (transparent) {
        ASSERT_EQ(have.colour, qRgb(0, 0, 0)) << "pixel " << x << "," << y;
        continue;
      }
      // The extra 0.5 lets the exact average be rounded to the nearest byte, so a tolerance of 0
      // still means correctly rounded.
      ASSERT_NEAR(qRed(have.colour), want.red, tolerance + 0.5) << "pixel " << x << "," << y;
      ASSERT_NEAR(qGreen(have.colour), want.green, tolerance + 0.5) << "pixel " << x << "," << y;
      ASSERT_NEAR(qBlue(have.colour), want.blue, tolerance + 0.5) << "pixel " << x << "," << y;
    }
}

// The lambda holds its own QImage, so the Source stays usable after the caller's image goes away.
Source ofImage(const QImage& image) {
  return [image](int x, int y) { return image.pixel(x, y); };
}

// Passes one file and its decoded picture as the only input to makeIcon. A picture that fails to
// decode is recorded as a failure but still passed on, so the caller also gets whatever makeIcon
// returns for it. `keep` sets keepProportions.
std::optional<icon::Icon> convertOne(Format format, const icon::Bytes& file, bool keep = false) {
  const toolkit::PictureBytes pictures[] = {{file, decoded(file)}};
  if (!pictures[0].picture) ADD_FAILURE() << "the picture did not decode";
  return convert::makeIcon(format, pictures, {.keepProportions = keep}).icon;
}

// A PNG of straight-alpha pixels, written by Qt.
icon::Bytes pngOf(const QImage& image) {
  // Qt writes the PNG into memory; a failed save gives empty bytes.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return icon::Bytes(bytes.begin(), bytes.end());
}

// A picture with an alpha channel that is 255 everywhere.
icon::Bytes opaqueRgbaPng(int side) {
  // Format_ARGB32 makes the PNG carry an alpha channel even though every value is 255. The
  // conversion must then give the same icon as for an opaque picture.
  QImage image(side, side, QImage::Format_ARGB32);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) image.setPixel(x, y, 0xFF000000u | patternColour(x, y));
  return pngOf(image);
}

// Each case converts one picture, checks that the icon fits its format, writes the icon file and
// compares the file's SHA-256, as lowercase hex, with the stored value. Any change in resampling
// or file layout for opaque pictures at least icon sized shows up here.
TEST(Conversion, OpaquePicturesAtLeastIconSizedGiveTheIconsOfEarlierVersions) {
  // Bytes written by the version before transparency and enlarging.
  struct Case {
    const char* name;
    icon::Bytes picture;
    Format format;
    const char* sha256;
  };
  const Case cases[] = {
      {"pattern 40x40", bmp24(40, 40, patternColour), Format::both,
       "6539a4de48e566289f68f69ff6bd3828b5536656a85bf05b2fb3fef3be8cda6b"},
      {"pattern 100x60", bmp24(100, 60, patternColour), Format::both,
       "5fa6ff6bfc58e6f653cda135bd0909bd838392e8de3152788dd248cb3e81d566"},
      {"pattern 32x200", bmp24(32, 200, patternColour), Format::both,
       "de5584e47f3d999078092e0efcdd2fea021d9f3fa41ec9b5cc70f6a2fa58d697"},
      {"pattern 16x16", bmp24(16, 16, patternColour), Format::single16,
       "09c58d72194f2261986e5af760b5fe7d5598c64295e61bb35049be9bc95b6a49"},
      {"pattern 1000x700, reduced while read", bmp24(1000, 700, patternColour), Format::single32,
       "414e30378ad24962b230f19b924a1c5454832f3e0ffb4075beb1851a164669ce"},
      {"photo 400x300", fixture("jpeg/halves-400x300.jpg"), Format::both,
       "acf33b7a5547c10c9c4a0ac1509fd55452d61679ad721412ecdbe3a05a8bbb2f"},
      {"RGBA PNG 40x40, alpha 255 everywhere", opaqueRgbaPng(40), Format::both,
       "aa4bd7b39481b1bcdb146e9691cb3c039823dde350ffc5664032210ba6ae8d42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto icon = convertOne(c.format, c.picture);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(convert::fitsFormat(*icon, c.format));
    const auto file = icon::writeIconFile(*icon);
    ASSERT_TRUE(file);
    const QByteArray hash = QCryptographicHash::hash(
                                QByteArrayView(file->data(), static_cast<qsizetype>(file->size())),
                                QCryptographicHash::Sha256)
                                .toHex();
    EXPECT_EQ(hash.toStdString(), c.sha256);
  }
}

// The pictures the fixture scripts draw, as straight-alpha pixels.
constexpr QRgb colours5x3[3][5] = {
    {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(0, 255, 255)},
    {qRgb(255, 0, 255), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 64, 32), qRgb(32, 64, 128)},
    {qRgb(200, 100, 50), qRgb(50, 100, 200), qRgb(10, 20, 30), qRgb(250, 240, 230), qRgb(1, 2, 3)},
};
// The alpha of each pixel of the RGBA fixtures, row by row. The top row is opaque; the other two
// rows fall through the 128 threshold down to 1.
constexpr int alpha5x3[3][5] = {{255, 255, 255, 255, 255}, {192, 128, 64, 32, 16}, {255, 200, 100, 50, 1}};

// Replaces the top byte of a QRgb: withAlpha(qRgb(1, 2, 3), 0x80) is 0x80010203.
QRgb withAlpha(QRgb colour, int alpha) { return (colour & 0x00FFFFFFu) | (static_cast<QRgb>(alpha) << 24); }

TEST(Conversion, EachFormatsTransparencyBecomesTheMask) {
  const Source c5x3Alpha = [](int x, int y) { return withAlpha(colours5x3[y][x], alpha5x3[y][x]); };
  // Pixel (3, 1) of the palette picture is transparent.
  const Source c5x3OneHole = [](int x, int y) { return x == 3 && y == 1 ? 0u : colours5x3[y][x]; };
  // An 8x6 screen of rgb(30, 40, 50) under a 5x3 frame at (2, 1) of R G B W
  // by (x + y) mod 4, W the transparent index.
  const Source gifScreen = [](int x, int y) -> QRgb {
    // Frame pixel (fx, fy) takes colour (fx + fy) mod 4, and index 3 is transparent. Screen pixel
    // (5, 1) is frame pixel (3, 0), so it is transparent; screen pixel (2, 1) is frame pixel (0,
    // 0), so it is red.
    const int fx = x - 2, fy = y - 1;
    if (fx < 0 || fx >= 5 || fy < 0 || fy >= 3) return qRgb(30, 40, 50);
    const QRgb frame[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), 0};
    return frame[(fx + fy) % 4];
  };
  // 16x16 red, the top-left quarter blue, the bottom-right pixel transparent.
  const Source icon16 = [](int x, int y) -> QRgb {
    if (x == 15 && y == 15) return 0;
    return x < 8 && y < 8 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
  };
  // The same file's 32x32 image: lime, the top-left 4x4 blue, the
  // bottom-right pixel transparent.
  const Source icon32 = [](int x, int y) -> QRgb {
    if (x == 31 && y == 31) return 0;
    return x < 4 && y < 4 ? qRgb(0, 0, 255) : qRgb(0, 255, 0);
  };
  // Every alpha byte 0x80: just opaque, each pixel its own colour. The BMP
  // script's last colour is its own.
  const Source bmpHalf = [](int x, int y) {
    // Alpha 0x80 is 128, on the opaque side of 127.5. Every average alpha is therefore 128, and
    // the whole icon must be opaque.
    return withAlpha(x == 4 && y == 2 ? qRgb(40, 200, 120) : colours5x3[y][x], 0x80);
  };

  // A file with an image for each size gives each size its own.
  struct Case {
    const char* file;
    Source source;
    QSize size;
    // Left empty when the file holds one picture; `source` then serves both icon sizes.
    Source source32 = {};
    QSize size32 = {};
  };
  const Case cases[] = {
      {"png/c5x3-rgba8.png", c5x3Alpha, {5, 3}},
      {"png/c5x3-palette8-trns.png", c5x3OneHole, {5, 3}},
      {"gif/offset-local.gif", gifScreen, {8, 6}},
      {"ico/argb-32-16.ico", icon16, {16, 16}, icon32, {32, 32}},
      {"tiff/c5x3-rgba.tif", c5x3Alpha, {5, 3}},
      {"bmp/argb32-5x3-v5.bmp", bmpHalf, {5, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const icon::Bytes file = fixture(c.file);
    const auto picture = decoded(file);
    ASSERT_TRUE(picture) << "the fixture did not decode";
    // When the file has its own 32x32 image, the decoded picture must be that one, while the
    // 16-pixel image is checked against `source`.
    const bool ownImage32 = static_cast<bool>(c.source32);
    ASSERT_EQ(picture->size(), ownImage32 ? c.size32 : c.size);
    const auto icon = convertOne(Format::both, file);
    ASSERT_TRUE(icon);
    for (const icon::Image& image : icon->images) {
      SCOPED_TRACE(image.side);
      // Without keepProportions the picture is stretched over the whole square, so no pixel is a
      // margin.
      const QRect whole(0, 0, image.side, image.side);
      const bool use32 = ownImage32 && image.side == 32;
      expectAreaAverage(image, use32 ? c.source32 : c.source, use32 ? c.size32 : c.size, whole, 1);
    }
  }
}

// The 16x16 picture goes to 16 and 32 at whole factors 1 and 2. Each icon pixel therefore covers
// one picture pixel and sees alpha of exactly 127 or 128, never the 127.5 tie. The colour must be
// the pixel's own, not blended towards black.
TEST(Conversion, AlphaBelow128IsTransparentBlackAndFrom128ItsOwnColourUnblended) {
  // Left half alpha 127, right half 128, every pixel its own colour.
  QImage image(16, 16, QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, withAlpha(patternColour(x, y), x < 8 ? 127 : 128));
  const auto icon = convertOne(Format::both, pngOf(image));
  ASSERT_TRUE(icon);
  for (const icon::Image& placed : icon->images) {
    const int factor = placed.side / 16;
    for (int y = 0; y < placed.side; ++y)
      for (int x = 0; x < placed.side; ++x) {
        const IconPixel have = pixelAt(placed, x, y);
        const bool left = x / factor < 8;
        ASSERT_EQ(have.transparent, left) << x << "," << y;
        ASSERT_EQ(have.colour, left ? qRgb(0, 0, 0) : (0xFF000000u | patternColour(x / factor, y / factor)))
            << x << "," << y;
      }
  }
  // Byte 3 is the alpha of pixel (0, 0), and byte 63 is the alpha of pixel (15, 0) in the 16-pixel
  // image. Together they show that alpha bytes come out as exactly 0 or 0xFF.
  EXPECT_EQ(icon->images[0].bgra[3], 0) << "top-left, alpha 127";
  EXPECT_EQ(icon->images[0].bgra[4 * 15 + 3], 0xFF) << "top-right, alpha 128";
}

TEST(Conversion, KeepingProportionsFitsThePictureCentredWithTransparentMargins) {
  struct Case {
    int width, height;
    // Where the picture lands at 32x32.
    QRect at32;
  };
  // An 800x200 picture is 4:1, so at 32 it fills 32 x 8, with (32 - 8) / 2 = 12 rows of margin
  // above it. The square picture has no margin.
  const Case cases[] = {
      {800, 200, {0, 12, 32, 8}},
      {200, 800, {12, 0, 8, 32}},
      {300, 300, {0, 0, 32, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const icon::Bytes file = bmp24(c.width, c.height, patternColour);
    const auto picture = decoded(file);
    ASSERT_TRUE(picture) << "the picture did not decode";
    const auto icon = convertOne(Format::both, file, true);
    ASSERT_TRUE(icon);
    // Halving the 32-pixel placement gives the 16-pixel one: 800x200 lands at (0, 6, 16, 4).
    const QRect at16(c.at32.x() / 2, c.at32.y() / 2, c.at32.width() / 2, c.at32.height() / 2);
    expectAreaAverage(icon->images[0], ofImage(picture->image), picture->size(), at16, 0);
    expectAreaAverage(icon->images[1], ofImage(picture->image), picture->size(), c.at32, 0);
  }
  // Unchecked, the same picture is stretched over the whole square.
  const auto stretched = convertOne(Format::single32, bmp24(800, 200, patternColour));
  ASSERT_TRUE(stretched);
  // Pixel (5, 0) would lie in the top margin if proportions were kept, so its being opaque shows
  // the picture was stretched.
  EXPECT_FALSE(pixelAt(stretched->images[0], 5, 0).transparent);
}

TEST(Conversion, SmallPicturesAreEnlargedByAreaAveragingToo) {
  // At a whole factor every picture pixel becomes a block of its colour.
  const auto blocks = convertOne(Format::both, bmp24(8, 8, patternColour));
  ASSERT_TRUE(blocks);
  for (const icon::Image& placed : blocks->images) {
    // Going from 8 to 16 and to 32 gives factors 2 and 4. Each icon pixel must take picture pixel
    // (x / factor, y / factor) exactly.
    const int factor = placed.side / 8;
    for (int y = 0; y < placed.side; ++y)
      for (int x = 0; x < placed.side; ++x)
        ASSERT_EQ(pixelAt(placed, x, y).colour, 0xFF000000u | patternColour(x / factor, y / factor))
            << "factor " << factor << " at " << x << "," << y;
  }
  // Otherwise only the pixels straddling two picture pixels are mixed.
  const icon::Bytes oddFile = bmp24(13, 7, patternColour);
  const auto odd = decoded(oddFile);
  ASSERT_TRUE(odd) << "the 13x7 picture did not decode";
  const auto mixed = convertOne(Format::single16, oddFile);
  ASSERT_TRUE(mixed);
  expectAreaAverage(mixed->images[0], ofImage(odd->image), odd->size(), {0, 0, 16, 16}, 0);
}

TEST(Conversion, TheTwoImageFormatTakesTheSecondPictureForItsSecondImageOrElseTheFirst) {
  const icon::Bytes small = fixture("png/c5x3-rgba8.png");
  const icon::Bytes other = bmp24(8, 8, patternColour);
  const auto both = convertOne(Format::both, small);
  const auto single16 = convertOne(Format::single16, small);
  const auto single32 = convertOne(Format::single32, small);
  ASSERT_TRUE(both && single16 && single32);
  ASSERT_EQ(both->images.size(), 2u);
  // Converting the same picture as both must give exactly the 16 image of single16 and the 32
  // image of single32.
  EXPECT_EQ(both->images[0], single16->images[0]);
  EXPECT_EQ(both->images[1], single32->images[0]);

  // With two pictures, the 32 image comes from the second picture, while the 16 image still comes
  // from the first.
  const toolkit::PictureBytes two[] = {{small, decoded(small)}, {other, decoded(other)}};
  const auto mixed = convert::makeIcon(Format::both, two, {}).icon;
  const auto other32 = convertOne(Format::single32, other);
  ASSERT_TRUE(mixed && other32);
  EXPECT_EQ(mixed->images[0], single16->images[0]);
  EXPECT_EQ(mixed->images[1], other32->images[0]);
}

TEST(Conversion, SaysWhyWhenThereIsNoIcon) {
  const icon::Bytes notAPicture{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  const icon::Bytes picture = bmp24(8, 8, patternColour);
  // The list holds a good picture and one whose decoded picture is null. That null gives
  // unreadable even though the first picture alone would convert.
  const toolkit::PictureBytes unreadable[] = {{picture, decoded(picture)}, {notAPicture, nullptr}};
  for (const Format format : {Format::single16, Format::both, Format::multiSize, Format::favicon}) {
    SCOPED_TRACE(static_cast<int>(format));
    // An empty list gives noPicture for each of these formats.
    const convert::Conversion none = convert::makeIcon(format, {}, {});
    EXPECT_FALSE(none.icon);
    EXPECT_EQ(none.failure, convert::Failure::noPicture);
    const convert::Conversion refused = convert::makeIcon(format, unreadable, {});
    EXPECT_FALSE(refused.icon);
    EXPECT_EQ(refused.failure, convert::Failure::unreadable);
  }
}

TEST(Conversion, AnIconOrCursorMadeHereConvertsBackToItself) {
  // Transparent where x + y is odd on the left half.
  QImage image(32, 32, QImage::Format_ARGB32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      image.setPixel(x, y, x < 16 && (x + y) % 2 ? 0u : (0xFF000000u | patternColour(x, y)));
  const auto first = convertOne(Format::single32, pngOf(image));
  ASSERT_TRUE(first);
  const auto firstFile = icon::writeIconFile(*first);
  ASSERT_TRUE(firstFile);
  icon::Bytes cursor = *firstFile;
  cursor[2] = 2;  // the resource type: a cursor
  // Both the written icon file and the same bytes marked as a cursor must decode and convert to an
  // icon equal to the first one.
  for (const icon::Bytes& file : {*firstFile, cursor}) {
    const auto again = convertOne(Format::single32, file);
    ASSERT_TRUE(again) << "the icon did not convert";
    EXPECT_EQ(*again, *first);
  }
}

TEST(FitsFormat, OnlyTheFormatsSidesAndStorageInItsOrder) {
  // Builds an icon with exactly the images imagesOf lists for a format, in that order, each with
  // all-zero pixels of the right length. Such an icon fits its own format and no other.
  const auto blankOf = [](convert::Format format) {
    icon::Icon icon;
    for (const convert::ImageLayout& layout : convert::imagesOf(format))
      icon.images.push_back({layout.side, layout.storage, icon::Bytes(4 * static_cast<std::size_t>(layout.side) * layout.side)});
    return icon;
  };
  const Format formats[] = {Format::single16, Format::single32, Format::both, Format::multiSize, Format::favicon};
  for (const Format made : formats)
    for (const Format asked : formats)
      EXPECT_EQ(convert::fitsFormat(blankOf(made), asked), made == asked)
          << static_cast<int>(made) << " as " << static_cast<int>(asked);

  const icon::Icon favicon = blankOf(Format::favicon);
  // Each copy breaks one rule of a fitting favicon: the order of its images, the storage of one
  // image, the length of one image's pixels by a byte, or the count of images. An icon with no
  // images must fail as well.
  icon::Icon reordered = favicon;
  std::swap(reordered.images[0], reordered.images[2]);
  icon::Icon otherStorage = favicon;
  otherStorage.images[1].storage = icon::Storage::png;
  icon::Icon shortPixels = favicon;
  shortPixels.images[2].bgra.pop_back();
  icon::Icon missing = favicon;
  missing.images.pop_back();
  for (const icon::Icon& broken : {reordered, otherStorage, shortPixels, missing, icon::Icon{}})
    EXPECT_FALSE(convert::fitsFormat(broken, Format::favicon));
}

}  // namespace
