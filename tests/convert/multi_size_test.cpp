// The formats with a picture for each size (多尺寸 and 网站图标): area
// averaging up and down against its definition with every alpha kept, the
// rule that picks the picture for each size, pictures and icon files taken
// pixel for pixel, proportions, and the detail a picture is read with.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "convert/make_icon.h"
#include "convert/resample.h"
#include "icon/icon_file.h"
#include "tests/support/pictures.h"
#include "toolkit/icon_image.h"
#include "toolkit/picture.h"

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

using convert::Candidate;
using convert::Format;

TEST(PictureForSide, ExactElseSmallestLargerElseLargestAmongEqualsTheFirst) {
  constexpr Candidate drawing{64, true};
  struct Case {
    const char* name;
    std::vector<Candidate> candidates;
    int side;
    std::size_t chosen;
  };
  const Case cases[] = {
      {"exact among larger and smaller", {{256, false}, {16, false}, {32, false}, {48, false}}, 32, 2},
      {"exact before a drawing", {drawing, {16, false}}, 16, 1},
      {"smallest larger", {{256, false}, {16, false}, {48, false}, {32, false}}, 20, 3},
      {"smallest larger, not the first larger", {{256, false}, {48, false}}, 40, 1},
      {"the largest when none is larger", {{16, false}, {48, false}, {32, false}}, 64, 1},
      {"a drawing is larger than every size", {{16, false}, drawing, {32, false}}, 256, 1},
      {"a pixel picture that is larger comes before a drawing", {drawing, {300, false}}, 48, 1},
      {"a drawing's own size is not exact", {{16, false}, drawing}, 64, 1},
      {"duplicates exact: the first", {{32, false}, {16, false}, {32, false}}, 32, 0},
      {"duplicates larger: the first", {{48, false}, {64, false}, {48, false}}, 40, 0},
      {"duplicates largest: the first", {{24, false}, {16, false}, {24, false}}, 96, 0},
      {"duplicate drawings: the first", {{16, false}, drawing, drawing}, 48, 1},
      {"one picture", {{5, false}}, 256, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(convert::pictureForSide(c.candidates, c.side), c.chosen) << c.name;
}

toolkit::PictureBytes fixture(const char* path, int detail = convert::pictureDetail(Format::multiSize)) {
  auto picture = toolkit::readPictureFile(QString::fromUtf8(QUORVEL_FIXTURES) + "/" + path, {}, detail);
  if (!picture) ADD_FAILURE() << "fixture " << path << " did not decode";
  return picture.value_or(toolkit::PictureBytes());
}

toolkit::PictureBytes pngPicture(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) ADD_FAILURE() << "Qt wrote no PNG";
  auto picture = toolkit::decodePictureBytes(icon::Bytes(bytes.begin(), bytes.end()), {},
                                             convert::pictureDetail(Format::multiSize));
  if (!picture) ADD_FAILURE() << "the PNG did not decode";
  return picture.value_or(toolkit::PictureBytes());
}

// 0xAARRGGBB of an image of the model, top row first.
std::vector<std::uint32_t> argbOf(const icon::Image& image) {
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i + 3 < image.bgra.size(); i += 4)
    pixels.push_back(std::uint32_t{image.bgra[i + 3]} << 24 | std::uint32_t{image.bgra[i + 2]} << 16 |
                     std::uint32_t{image.bgra[i + 1]} << 8 | image.bgra[i]);
  return pixels;
}

// Checks an image against the area average of `picture` stretched over it.
void expectAverageOf(const icon::Image& image, const QImage& picture) {
  const std::vector<std::uint32_t> have = argbOf(image);
  for (int y = 0; y < image.side; ++y)
    for (int x = 0; x < image.side; ++x)
      ASSERT_EQ(hex(have[static_cast<std::size_t>(y * image.side + x)]),
                hex(byDefinition(picture, image.side, image.side, x, y)))
          << image.side << " at " << x << "," << y;
}

std::optional<icon::Icon> iconOf(Format format, std::span<const toolkit::PictureBytes> pictures, bool keep = false) {
  convert::Conversion converted = convert::makeIcon(format, pictures, {.keepProportions = keep});
  if (!converted.icon) ADD_FAILURE() << "no icon, failure " << static_cast<int>(converted.failure);
  return std::move(converted.icon);
}

TEST(MakeIcon, EachSizeOfOnePictureIsItsAreaAverageWithSoftEdgesKept) {
  const toolkit::PictureBytes logo[] = {fixture("png/logo-300x200-alpha.png")};
  ASSERT_TRUE(logo[0].picture);
  for (const Format format : {Format::multiSize, Format::favicon}) {
    const auto icon = iconOf(format, logo);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(convert::fitsFormat(*icon, format));
    int partlyTransparent = 0;
    for (const icon::Image& image : icon->images) {
      expectAverageOf(image, logo[0].picture->image);
      for (const std::uint32_t pixel : argbOf(image)) partlyTransparent += pixel >> 24 != 0 && pixel >> 24 != 255;
    }
    EXPECT_GT(partlyTransparent, 100) << "the soft edges kept their alpha";
  }
}

// A 16x16 no reduction of a larger picture makes: each pixel its own colour,
// alpha stepping through 0 (colour kept under it), 1, 127, 128 and 255.
QImage handDrawn16() {
  QImage image(16, 16, QImage::Format_ARGB32);
  constexpr std::uint32_t alphas[] = {0, 1, 127, 128, 255};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      image.setPixel(x, y, alphas[(x + 3 * y) % 5] << 24 | testing_support::patternColour(x * 9, y * 11));
  return image;
}

TEST(MakeIcon, APictureOfExactlyTheSizeIsTakenPixelForPixelAndALargeDrawingMakesTheRest) {
  const QImage small = handDrawn16();
  const QImage medium = scrambled(32, 32, true);
  const toolkit::PictureBytes pictures[] = {fixture("svg/circle-64.svg"), pngPicture(medium), pngPicture(small)};
  ASSERT_TRUE(pictures[0].picture && pictures[1].picture && pictures[2].picture);
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keeping proportions" : "stretched");
    const auto icon = iconOf(Format::multiSize, pictures, keep);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(convert::fitsFormat(*icon, Format::multiSize));
    for (const icon::Image& image : icon->images) {
      SCOPED_TRACE(image.side);
      if (image.side == 16 || image.side == 32) {
        const QImage& exact = image.side == 16 ? small : medium;
        const std::vector<std::uint32_t> have = argbOf(image);
        for (int y = 0; y < image.side; ++y)
          for (int x = 0; x < image.side; ++x)
            ASSERT_EQ(hex(have[static_cast<std::size_t>(y * image.side + x)]), hex(exact.pixel(x, y)))
                << x << "," << y;
      } else if (image.side < 32) {
        expectAverageOf(image, medium);  // the smallest larger picture
      } else {
        // The drawing, drawn at the size: square, so kept whole either way.
        const QImage drawn = pictures[0].picture->drawnAt(QSize(image.side, image.side));
        const std::vector<std::uint32_t> have = argbOf(image);
        for (int y = 0; y < image.side; ++y)
          for (int x = 0; x < image.side; ++x) {
            const QRgb want = qAlpha(drawn.pixel(x, y)) == 0 ? 0 : drawn.pixel(x, y);
            ASSERT_EQ(hex(have[static_cast<std::size_t>(y * image.side + x)]), hex(want)) << x << "," << y;
          }
      }
    }
  }
}

TEST(MakeIcon, AnIconFileKeepsItsImagesPixelForPixelAndMakesTheOthersFromTheNearestLarger) {
  struct Case {
    const char* file;
    Format format;
  };
  const Case cases[] = {
      // 32-bit bitmaps of 16, 32 and 48 and a PNG of 256.
      {"ico/theme-16-32-48-256.ico", Format::multiSize},
      {"ico/theme-16-32-48-256.ico", Format::favicon},
      // 4-bit bitmaps of 32 and 16, largest first; 48 from the largest.
      {"ico/pal4-32-16.ico", Format::favicon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const toolkit::PictureBytes pictures[] = {fixture(c.file)};
    ASSERT_TRUE(pictures[0].picture);
    const auto file = icon::readIconFile(pictures[0].bytes);
    ASSERT_TRUE(file) << file.reason();
    const auto icon = iconOf(c.format, pictures);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(convert::fitsFormat(*icon, c.format));
    for (const icon::Image& image : icon->images) {
      SCOPED_TRACE(image.side);
      if (const icon::Image* own = file->find(image.side)) {
        EXPECT_EQ(image.bgra, own->bgra);
        continue;
      }
      const icon::Image* nearest = nullptr;
      for (const icon::Image& candidate : file->images)
        if (!nearest || (candidate.side > image.side ? nearest->side < image.side || candidate.side < nearest->side
                                                     : candidate.side > nearest->side))
          nearest = &candidate;
      expectAverageOf(image, toolkit::qImageOf(*nearest));
    }
  }
}

TEST(MakeIcon, OfAnIconFilesImagesOfOneSizeTakesTheOneWithFullAlpha) {
  // 16x16 twice: first with a 1-bit mask (all red), then with full alpha
  // (all half-transparent blue), as older icons list their depths.
  icon::Image masked = icon::blankImage(16, icon::Storage::colour24WithMask);
  icon::Image alpha = icon::blankImage(16, icon::Storage::colour32WithMask);
  for (std::size_t i = 0; i < masked.bgra.size(); i += 4) {
    masked.bgra[i + 2] = masked.bgra[i + 3] = 255;
    alpha.bgra[i] = 255;
    alpha.bgra[i + 3] = 128;
  }
  const auto file = icon::writeIconFile({{masked, alpha}});
  ASSERT_TRUE(file);
  const auto picture = toolkit::decodePictureBytes(*file, {}, convert::pictureDetail(Format::favicon));
  ASSERT_TRUE(picture) << "the icon did not decode";
  const toolkit::PictureBytes pictures[] = {*picture};
  const auto icon = iconOf(Format::favicon, pictures);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->images[0].bgra, alpha.bgra);
}

TEST(MakeIcon, KeepingProportionsLeavesTransparentMarginsAtEverySize) {
  const QImage banner = scrambled(800, 200, false);
  const icon::Bytes file =
      testing_support::bmp24(800, 200, [&](int x, int y) { return banner.pixel(x, y) & 0xFFFFFF; });
  const auto decoded = toolkit::decodePictureBytes(file, {}, convert::pictureDetail(Format::multiSize));
  ASSERT_TRUE(decoded);
  const toolkit::PictureBytes pictures[] = {*decoded};
  const auto icon = iconOf(Format::multiSize, pictures, true);
  ASSERT_TRUE(icon);
  for (const icon::Image& image : icon->images) {
    const int side = image.side;
    const std::vector<std::uint32_t> have = argbOf(image);
    // 200 / 800 of the side, centred as the fitted rectangle is.
    const int height = std::max(1, side / 4), top = (side - height) / 2;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const bool inside = y >= top && y < top + height;
        const std::uint32_t want = inside ? byDefinition(banner, side, height, x, y - top) : 0;
        ASSERT_EQ(hex(have[static_cast<std::size_t>(y * side + x)]), hex(want)) << side << " at " << x << "," << y;
      }
  }
}

// A large picture chosen for another format was read for the preview only:
// the 256 image must not be made from that.
TEST(MakeIcon, ReadsAPictureAgainWhenItWasReadWithTooLittleDetail) {
  const icon::Bytes file =
      testing_support::bmp24(1800, 1200, [](int x, int y) { return unsigned(x * 7 ^ y * 3) & 0xFFFFFF; });
  const auto forPreview = toolkit::decodePictureBytes(file);
  ASSERT_TRUE(forPreview);
  const int detail = convert::pictureDetail(Format::multiSize);
  ASSERT_LT(forPreview->picture->size().height(), detail) << "the preview's picture is not reduced";
  const auto detailed = toolkit::decodePictureBytes(file, {}, detail);
  ASSERT_TRUE(detailed);
  ASSERT_GE(detailed->picture->size().height(), detail);
  const toolkit::PictureBytes fromPreview[] = {*forPreview};
  const toolkit::PictureBytes fromDetailed[] = {*detailed};
  const auto once = iconOf(Format::multiSize, fromPreview);
  const auto again = iconOf(Format::multiSize, fromDetailed);
  ASSERT_TRUE(once && again);
  EXPECT_EQ(*once, *again);
}

}  // namespace
