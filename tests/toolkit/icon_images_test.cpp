// A picture made into multi-size icon images: area averaging up and down
// against the definition, premultiplied colour, proportions, the detail a
// picture is decoded with, and the PNG of the 256 image.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "icon/little_endian.h"
#include "toolkit/icon_images.h"
#include "toolkit/picture.h"
#include "toolkit/png_writer.h"
#include "toolkit/readers/readers.h"
#include "tests/support/pictures.h"

namespace {

std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// Pixels from a fixed sequence; with alpha, every fifth pixel fully
// transparent (its colour kept, so any bleeding shows) and some partly so.
QImage scrambled(int width, int height, bool alpha) {
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245 + 12345;
      std::uint32_t argb = 0xFF000000u | (state >> 8 & 0xFFFFFF);
      if (alpha) {
        const std::uint32_t a = (x + 2 * y) % 5 == 0 ? 0 : (x + y) % 3 == 0 ? (state >> 3 & 0xFF) : 255;
        argb = a << 24 | (argb & 0xFFFFFF);
      }
      image.setPixel(x, y, argb);
    }
  return image;
}

// The area average by its definition: picture pixel (s, t) covers
// [s*w, (s+1)*w) x [t*h, (t+1)*h) and result pixel (i, j) covers
// [i*W, (i+1)*W) x [j*H, (j+1)*H), in units of 1/(W*w) and 1/(H*h); each
// lends its overlap, colour weighted by alpha; rounded half up.
std::uint32_t areaAverage(const QImage& picture, int w, int h, int i, int j) {
  const std::int64_t W = picture.width(), H = picture.height();
  const auto overlap = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
    return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
  };
  std::uint64_t a = 0, r = 0, g = 0, b = 0;
  for (int t = 0; t < H; ++t) {
    const std::int64_t down = overlap(t * h, (t + 1) * h, j * H, (j + 1) * H);
    if (down == 0) continue;
    for (int s = 0; s < W; ++s) {
      const auto weight = static_cast<std::uint64_t>(down * overlap(s * w, (s + 1) * w, i * W, (i + 1) * W));
      const QRgb p = picture.pixel(s, t);
      const std::uint64_t pa = picture.hasAlphaChannel() ? static_cast<std::uint64_t>(qAlpha(p)) : 255;
      a += weight * pa;
      r += weight * pa * static_cast<std::uint64_t>(qRed(p));
      g += weight * pa * static_cast<std::uint64_t>(qGreen(p));
      b += weight * pa * static_cast<std::uint64_t>(qBlue(p));
    }
  }
  const auto total = static_cast<std::uint64_t>(W * H);
  const auto alpha = static_cast<std::uint32_t>((a + total / 2) / total);
  if (alpha == 0) return 0;
  const auto level = [&](std::uint64_t c) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(255, (c + a / 2) / a)); };
  return alpha << 24 | level(r) << 16 | level(g) << 8 | level(b);
}

struct ScaleCase {
  const char* name;
  int width, height;  // of the picture
  int toWidth, toHeight;
};

class AreaScaled : public testing::TestWithParam<ScaleCase> {};

TEST_P(AreaScaled, IsTheAreaAverageOfPremultipliedColour) {
  const ScaleCase& c = GetParam();
  for (bool alpha : {false, true}) {
    const QImage picture = scrambled(c.width, c.height, alpha);
    const readers::Raster scaled = toolkit::areaScaled(picture, c.toWidth, c.toHeight);
    ASSERT_EQ(scaled.width, c.toWidth);
    ASSERT_EQ(scaled.height, c.toHeight);
    int wrong = 0;
    for (int j = 0; j < c.toHeight && wrong < 5; ++j)
      for (int i = 0; i < c.toWidth && wrong < 5; ++i) {
        const std::uint32_t want = areaAverage(picture, c.toWidth, c.toHeight, i, j);
        if (scaled.pixel(i, j) != want) {
          ++wrong;
          ADD_FAILURE() << (alpha ? "alpha" : "opaque") << " at " << i << "," << j << ": have "
                        << hex(scaled.pixel(i, j)) << ", want " << hex(want);
        }
      }
  }
}

INSTANTIATE_TEST_SUITE_P(
    UpAndDown, AreaScaled,
    testing::Values(ScaleCase{"enlarge_13x7_to_16", 13, 7, 16, 16}, ScaleCase{"enlarge_5x3_to_48", 5, 3, 48, 48},
                    ScaleCase{"reduce_40x30_to_16", 40, 30, 16, 16}, ScaleCase{"reduce_300x200_to_24", 300, 200, 24, 24},
                    ScaleCase{"wide_40x10_to_16", 40, 10, 16, 16}, ScaleCase{"tall_7x70_to_32x24", 7, 70, 32, 24},
                    ScaleCase{"same_9x9", 9, 9, 9, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AreaScaled, AtAWholeFactorMakesBlocksOfEachPixel) {
  const QImage sprite = scrambled(8, 8, true);
  for (int side : {16, 32}) {
    const readers::Raster scaled = toolkit::areaScaled(sprite, side, side);
    const int k = side / 8;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        ASSERT_EQ(scaled.pixel(x, y), sprite.pixel(x / k, y / k) & (qAlpha(sprite.pixel(x / k, y / k)) ? ~0u : 0u))
            << side << " at " << x << "," << y;
  }
}

TEST(AreaScaled, TakesNoColourFromTransparentPixels) {
  QImage edge(2, 1, QImage::Format_ARGB32);
  edge.setPixel(0, 0, 0xFFFF0000);  // opaque red
  edge.setPixel(1, 0, 0x0000FF00);  // transparent, green underneath
  EXPECT_EQ(hex(toolkit::areaScaled(edge, 1, 1).pixel(0, 0)), hex(0x80FF0000)) << "half covered, all red";
  EXPECT_EQ(hex(toolkit::areaScaled(edge, 3, 1).pixel(1, 0)), hex(0x80FF0000)) << "the pixel that straddles both";
}

struct ProportionCase {
  const char* name;
  int width, height, side;
  QRect drawn;  // where the picture goes; transparent elsewhere
};

class KeepingProportions : public testing::TestWithParam<ProportionCase> {};

TEST_P(KeepingProportions, CentresTheWholePictureWithTransparentMargins) {
  const ProportionCase& c = GetParam();
  const QImage image = scrambled(c.width, c.height, false);
  const icon::AlphaImage result = toolkit::alphaIconImage(toolkit::Picture{image}, c.side, true);
  ASSERT_EQ(result.side, c.side);
  ASSERT_EQ(result.bgra.size(), icon::alphaColourLength(c.side));
  const readers::Raster inside = toolkit::areaScaled(image, c.drawn.width(), c.drawn.height());
  for (int y = 0; y < c.side; ++y)
    for (int x = 0; x < c.side; ++x) {
      const std::uint32_t want = c.drawn.contains(x, y) ? inside.pixel(x - c.drawn.x(), y - c.drawn.y()) : 0;
      ASSERT_EQ(hex(le::get32(result.bgra.data() + (y * c.side + x) * 4)), hex(want)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, KeepingProportions,
    testing::Values(ProportionCase{"wide_800x200_16", 800, 200, 16, QRect(0, 6, 16, 4)},
                    ProportionCase{"tall_200x800_16", 200, 800, 16, QRect(6, 0, 4, 16)},
                    ProportionCase{"wide_800x200_256", 800, 200, 256, QRect(0, 96, 256, 64)},
                    ProportionCase{"thin_1000x3_48", 1000, 3, 48, QRect(0, 23, 48, 1)},
                    ProportionCase{"square_50_24", 50, 50, 24, QRect(0, 0, 24, 24)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlphaIconImage, StretchesWhenNotKeepingProportions) {
  const QImage image = scrambled(30, 10, true);
  const icon::AlphaImage result = toolkit::alphaIconImage(toolkit::Picture{image}, 16, false);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(hex(le::get32(result.bgra.data() + (y * 16 + x) * 4)), hex(areaAverage(image, 16, 16, x, y)));
}

// A large picture chosen for the preview only is decoded reduced; the 256
// image needs twice its side, so the picture is decoded again with that.
TEST(PictureDetail, IsDecodedAgainWhenThePreviewsDetailIsTooLittle) {
  const icon::Bytes file = testing_support::bmp24(1800, 1200, [](int x, int y) { return unsigned(x ^ y) & 0xFFFFFF; });
  const auto forPreview = toolkit::decodePictureBytes(file);
  ASSERT_TRUE(forPreview);
  ASSERT_LT(forPreview->picture->size().height(), 512) << "the preview's picture is no longer reduced";

  const toolkit::PictureRef detailed = toolkit::pictureWithDetail(*forPreview, 2 * toolkit::largestIconSide);
  ASSERT_TRUE(detailed);
  EXPECT_GE(std::min(detailed->size().width(), detailed->size().height()), 512);
  EXPECT_EQ(toolkit::pictureWithDetail({file, detailed}, 2 * toolkit::largestIconSide), detailed)
      << "enough detail already: not decoded again";
  const auto chosenForIcon = toolkit::decodePictureBytes(file, {}, 2 * toolkit::largestIconSide);
  ASSERT_TRUE(chosenForIcon);
  EXPECT_EQ(toolkit::pictureWithDetail(*chosenForIcon, 2 * toolkit::largestIconSide), chosenForIcon->picture);
}

TEST(EncodePng, KeepsEveryPixelAndItsAlphaExactly) {
  icon::AlphaImage image{256, icon::Bytes(icon::alphaColourLength(256))};
  const QImage source = scrambled(256, 256, true);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) le::put32(image.bgra.data() + (y * 256 + x) * 4, source.pixel(x, y));
  const auto png = toolkit::encodePng(image);
  ASSERT_TRUE(png);
  const auto back = readers::readPng(*png);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width, 256);
  ASSERT_EQ(back->height, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(hex(back->pixel(x, y)), hex(source.pixel(x, y))) << x << "," << y;

  image.bgra.pop_back();
  EXPECT_FALSE(toolkit::encodePng(image));
}

}  // namespace
