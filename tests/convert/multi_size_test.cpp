// The multi-size icon from a picture: area averaging up and down against
// its definition with every alpha kept, the five images of a conversion, its
// proportions, and the detail the picture is read with.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "readers/byte_order.h"
#include "convert/conversion.h"
#include "convert/resample.h"
#include "icon/multi_size.h"
#include "tests/support/multi_size_check.h"
#include "tests/support/pictures.h"
#include "toolkit/picture.h"
#include "readers/readers.h"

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
std::uint32_t byDefinition(const QImage& picture, int w, int h, int i, int j) {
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
  const auto level = [&](std::uint64_t c) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(255, (c + a / 2) / a));
  };
  return alpha << 24 | level(r) << 16 | level(g) << 8 | level(b);
}

struct ScaleCase {
  const char* name;
  int width, height;  // of the picture
  int toWidth, toHeight;
};

class AreaAverage : public testing::TestWithParam<ScaleCase> {};

TEST_P(AreaAverage, IsExactlyTheDefinitionWithEveryAlphaKept) {
  const ScaleCase& c = GetParam();
  for (bool alpha : {false, true}) {
    const QImage picture = scrambled(c.width, c.height, alpha);
    const convert::Pixels scaled = convert::areaAverage(picture, c.toWidth, c.toHeight);
    ASSERT_EQ(scaled.width, c.toWidth);
    ASSERT_EQ(scaled.height, c.toHeight);
    const auto pixel = [&](int x, int y) { return scaled.argb[static_cast<std::size_t>(y * scaled.width + x)]; };
    int wrong = 0;
    for (int j = 0; j < c.toHeight && wrong < 5; ++j)
      for (int i = 0; i < c.toWidth && wrong < 5; ++i) {
        const std::uint32_t want = byDefinition(picture, c.toWidth, c.toHeight, i, j);
        if (pixel(i, j) != want) {
          ++wrong;
          ADD_FAILURE() << (alpha ? "alpha" : "opaque") << " at " << i << "," << j << ": have " << hex(pixel(i, j))
                        << ", want " << hex(want);
        }
      }
  }
}

INSTANTIATE_TEST_SUITE_P(
    UpAndDown, AreaAverage,
    testing::Values(ScaleCase{"enlarge_13x7_to_16", 13, 7, 16, 16}, ScaleCase{"enlarge_5x3_to_48", 5, 3, 48, 48},
                    ScaleCase{"reduce_40x30_to_16", 40, 30, 16, 16},
                    ScaleCase{"reduce_300x200_to_24", 300, 200, 24, 24},
                    ScaleCase{"wide_40x10_to_16", 40, 10, 16, 16}, ScaleCase{"tall_7x70_to_32x24", 7, 70, 32, 24},
                    ScaleCase{"same_9x9", 9, 9, 9, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AreaAverage, TakesNoColourFromTransparentPixels) {
  QImage edge(2, 1, QImage::Format_ARGB32);
  edge.setPixel(0, 0, 0xFFFF0000);  // opaque red
  edge.setPixel(1, 0, 0x0000FF00);  // transparent, green underneath
  EXPECT_EQ(hex(convert::areaAverage(edge, 1, 1).argb[0]), hex(0x80FF0000)) << "half covered, all red";
  EXPECT_EQ(hex(convert::areaAverage(edge, 3, 1).argb[1]), hex(0x80FF0000)) << "the pixel that straddles both";
}

// Every image of a multi-size icon as a reader finds it: the bitmaps by the
// directory, the PNG decoded; 0xAARRGGBB, top row first.
std::vector<std::vector<std::uint32_t>> imagesOf(const icon::Bytes& file) {
  std::vector<std::vector<std::uint32_t>> images;
  for (std::size_t i = 0; i < 4; ++i) images.push_back(multi_size_check::bitmapPixels(file, i));
  const std::size_t at = le::get32(file.data() + 6 + 4 * 16 + 12);
  const std::size_t length = le::get32(file.data() + 6 + 4 * 16 + 8);
  const auto png = readers::readPng(readers::ByteView(file).subspan(at, length));
  images.push_back(png ? png->argb : std::vector<std::uint32_t>());
  return images;
}

toolkit::PictureBytes fixture(const char* path) {
  auto picture = toolkit::readPictureFile(QString::fromUtf8(QUORVEL_FIXTURES) + "/" + path);
  if (!picture) ADD_FAILURE() << "fixture " << path << " did not decode";
  return picture.value_or(toolkit::PictureBytes());
}

TEST(ConvertMultiSize, MakesFiveImagesOfTheLogoWithSoftEdgesExactlyAveraged) {
  const toolkit::PictureBytes logo = fixture("png/logo-300x200-alpha.png");
  ASSERT_TRUE(logo.picture);
  const auto converted = convert::convertMultiSize(logo, {});
  ASSERT_TRUE(converted);
  for (const std::string& fault : multi_size_check::faults(converted->file)) ADD_FAILURE() << fault;

  const auto images = imagesOf(converted->file);
  const QImage& picture = logo.picture->image;
  int partlyTransparent = 0;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int side = multi_size_check::sides[i];
    ASSERT_EQ(images[i].size(), static_cast<std::size_t>(side * side)) << side;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const std::uint32_t have = images[i][static_cast<std::size_t>(y * side + x)];
        ASSERT_EQ(hex(have), hex(byDefinition(picture, side, side, x, y))) << side << " at " << x << "," << y;
        partlyTransparent += (have >> 24) != 0 && (have >> 24) != 255;
      }
  }
  EXPECT_GT(partlyTransparent, 100) << "the soft edges kept their alpha";

  // The images the windows show and edit: those of 16 and 32, bottom row first.
  ASSERT_EQ(converted->images.size(), 2u);
  for (const convert::Image& image : converted->images) {
    const int side = icon::side(image.size);
    const auto& pixels = images[image.size == icon::Size::x16 ? 0 : 2];
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const std::size_t stored = static_cast<std::size_t>((side - 1 - y) * side + x);
        const std::uint32_t want = pixels[static_cast<std::size_t>(y * side + x)];
        ASSERT_EQ(image.alpha[stored], want >> 24) << side << " at " << x << "," << y;
        const std::uint8_t* bgr = image.pixelBlock.data() + 3 * stored;
        ASSERT_EQ(std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0], want & 0xFFFFFF)
            << side << " at " << x << "," << y;
      }
  }
}

TEST(ConvertMultiSize, KeepingProportionsLeavesTransparentMarginsAtEverySize) {
  const QImage banner = scrambled(800, 200, false);
  const icon::Bytes file =
      testing_support::bmp24(800, 200, [&](int x, int y) { return banner.pixel(x, y) & 0xFFFFFF; });
  const auto decoded = toolkit::decodePictureBytes(file, {}, convert::multiSizeDetail);
  ASSERT_TRUE(decoded);
  const auto converted = convert::convertMultiSize(*decoded, {.keepProportions = true});
  ASSERT_TRUE(converted);
  const auto images = imagesOf(converted->file);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int side = multi_size_check::sides[i];
    const int top = side * 3 / 8, height = side / 4;  // 200 / 800 of the side, centred
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const bool inside = y >= top && y < top + height;
        const std::uint32_t want = inside ? byDefinition(banner, side, height, x, y - top) : 0;
        ASSERT_EQ(hex(images[i][static_cast<std::size_t>(y * side + x)]), hex(want)) << side << " at " << x << "," << y;
      }
  }
}

// A large picture chosen for another format was read for the preview only:
// the 256 image must not be made from that.
TEST(ConvertMultiSize, ReadsAPictureAgainWhenItWasReadWithTooLittleDetail) {
  const icon::Bytes file =
      testing_support::bmp24(1800, 1200, [](int x, int y) { return unsigned(x * 7 ^ y * 3) & 0xFFFFFF; });
  const auto forPreview = toolkit::decodePictureBytes(file);
  ASSERT_TRUE(forPreview);
  ASSERT_LT(forPreview->picture->size().height(), convert::multiSizeDetail) << "the preview's picture is not reduced";
  const auto detailed = toolkit::decodePictureBytes(file, {}, convert::multiSizeDetail);
  ASSERT_TRUE(detailed);
  ASSERT_GE(detailed->picture->size().height(), convert::multiSizeDetail);
  const auto fromPreview = convert::convertMultiSize(*forPreview, {});
  const auto fromDetailed = convert::convertMultiSize(*detailed, {});
  ASSERT_TRUE(fromPreview && fromDetailed);
  EXPECT_EQ(fromPreview->file, fromDetailed->file);
}

}  // namespace
