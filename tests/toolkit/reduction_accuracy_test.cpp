// A large picture is decoded reduced, so the conversion draws the reduced
// picture at icon size, not the full-size one. These tests bound how far the
// icon images drift from the full-size picture.
//
// BMP, PNG, PCX (and every reader that area-averages while decoding): the
// icon pixels against an exact area average of the full-size picture, at
// most 0.5 levels off on average and 2 in any channel of any pixel, over
// formats, sizes just above the reduction threshold, odd sizes and ratios,
// on a photo-like picture and on one of sharp edges.
//
// JPEG at 1/8 scale: against the same conversion of the full-size picture,
// under one level on average and at most 8 levels in any channel of any
// pixel, on a photo-like picture.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/photo_like.h"
#include "toolkit/canvas.h"
#include "toolkit/picture.h"
#include "readers/readers.h"
#include "tests/readers/written_pictures.h"
#include "tests/support/picture_files.h"

namespace {

// 3:2 like the 6000x4000 phone photo; at 1/8 still over the 168 pixels the
// toolkit asks for, so the reader takes the same 1/8 scale.
constexpr int photoWidth = 2400;
constexpr int photoHeight = 1600;
constexpr int decodeMinSide = 2 * toolkit::largestDrawnSide;

toolkit::Picture pictureOf(const readers::Raster& raster) {
  QImage image(raster.width, raster.height, QImage::Format_RGB32);
  for (int y = 0; y < raster.height; ++y)
    std::copy_n(raster.argb.data() + static_cast<std::size_t>(y) * raster.width, raster.width,
                reinterpret_cast<QRgb*>(image.scanLine(y)));
  return toolkit::Picture{image, false, false, {}};
}

QImage convertedAt(const toolkit::Picture& picture, int side) {
  toolkit::Canvas canvas(QSize(side, side), true);
  canvas.drawPicture(picture, 0, 0, side, side);
  return canvas.image();
}

struct Drift {
  std::array<double, 3> mean{};
  std::array<int, 3> largest{};
};

Drift driftBetween(const QImage& reference, const QImage& result) {
  Drift drift;
  const double pixels = static_cast<double>(reference.width()) * reference.height();
  for (int y = 0; y < reference.height(); ++y)
    for (int x = 0; x < reference.width(); ++x) {
      const QRgb want = reference.pixel(x, y);
      const QRgb got = result.pixel(x, y);
      const std::array<int, 3> differences{std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                                           std::abs(qBlue(want) - qBlue(got))};
      for (int c = 0; c < 3; ++c) {
        drift.mean[c] += differences[c] / pixels;
        drift.largest[c] = std::max(drift.largest[c], differences[c]);
      }
    }
  return drift;
}

struct Decodes {
  readers::Raster fullSize;
  readers::Raster reduced;
};

// Made once: the full-size decode is what takes the time.
const Decodes& decodes() {
  static const Decodes made = [] {
    const icon::Bytes jpeg = bench_inputs::photoLikeJpeg(photoWidth, photoHeight, 90);
    return Decodes{readers::readJpeg(jpeg, 0).value(), readers::readJpeg(jpeg, decodeMinSide).value()};
  }();
  return made;
}

class ReducedJpegDecode : public testing::TestWithParam<int> {};

TEST(ReducedJpegDecodeScale, IsOneEighth) {
  EXPECT_EQ(decodes().fullSize.width, photoWidth);
  EXPECT_EQ(decodes().reduced.width, photoWidth / 8);
  EXPECT_EQ(decodes().reduced.height, photoHeight / 8);
}

TEST_P(ReducedJpegDecode, IconImageStaysCloseToTheFullSizeReduction) {
  const int side = GetParam();
  const QImage reference = convertedAt(pictureOf(decodes().fullSize), side);
  const QImage result = convertedAt(pictureOf(decodes().reduced), side);
  const Drift drift = driftBetween(reference, result);
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(testing::Message() << "channel " << "RGB"[c]);
    EXPECT_LT(drift.mean[c], 1.0);
    EXPECT_LE(drift.largest[c], 8);
  }
  std::cout << side << "x" << side << " mean drift " << testing::PrintToString(drift.mean) << ", largest "
            << testing::PrintToString(drift.largest) << "\n";
}

INSTANTIATE_TEST_SUITE_P(IconSides, ReducedJpegDecode, testing::Values(16, 32));

// --- Readers that area-average while decoding -------------------------------

using test_pictures::Rgb;

// Just above the million pixels kept whole, odd sizes, a long narrow one.
const std::pair<int, int> kSizes[] = {{1025, 1024}, {1201, 877}, {5001, 901}};

enum class Content { PhotoLike, SharpEdges };

Rgb makePicture(int width, int height, Content content) {
  Rgb picture{width, height, std::vector<std::uint8_t>(3 * static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    std::span<std::uint8_t> row(picture.bytes.data() + 3 * static_cast<std::size_t>(y) * width,
                                3 * static_cast<std::size_t>(width));
    if (content == Content::PhotoLike) {
      bench_inputs::photoLikeRow(width, height, y, row);
      continue;
    }
    // Blocks of 7 x 5 in two colours far apart, then a few one-pixel lines:
    // features about as large as a reduced pixel, where a reduced pixel that
    // straddled two icon pixels would show most.
    for (int x = 0; x < width; ++x) {
      const bool light = ((x / 7 + y / 5) % 2 == 0) != (x % 97 == 0);
      const std::uint8_t colour[3] = {static_cast<std::uint8_t>(light ? 255 : 0), static_cast<std::uint8_t>(light ? 255 : 51),
                                      static_cast<std::uint8_t>(light ? 0 : 204)};
      std::copy_n(colour, 3, row.begin() + 3 * x);
    }
  }
  return picture;
}

const Rgb& picture(int width, int height, Content content) {
  static std::map<std::tuple<int, int, Content>, Rgb> made;
  auto& slot = made[{width, height, content}];
  if (slot.bytes.empty()) slot = makePicture(width, height, content);
  return slot;
}

// The exact area average of `raster` at side x side, as the canvas stores
// it: Qt's smooth scaling drops the fraction rather than rounding, so even
// the full-size picture drawn at icon size is half a level below the exact
// average on average. Each channel is truncated the same way here.
std::vector<int> exactAverage(const readers::Raster& raster, int side) {
  std::vector<double> sums(3 * static_cast<std::size_t>(side) * side, 0.0);
  const double across = static_cast<double>(raster.width) / side;
  const double down = static_cast<double>(raster.height) / side;
  for (int y = 0; y < raster.height; ++y) {
    const int j0 = static_cast<int>(y / down);
    for (int x = 0; x < raster.width; ++x) {
      const int i0 = static_cast<int>(x / across);
      const std::uint32_t p = raster.pixel(x, y);
      for (int j = j0; j <= std::min(j0 + 1, side - 1); ++j) {
        const double dy = std::min(y + 1.0, (j + 1) * down) - std::max(double(y), j * down);
        if (dy <= 0) continue;
        for (int i = i0; i <= std::min(i0 + 1, side - 1); ++i) {
          const double dx = std::min(x + 1.0, (i + 1) * across) - std::max(double(x), i * across);
          if (dx <= 0) continue;
          const double w = dx * dy;
          double* at = &sums[3 * (static_cast<std::size_t>(j) * side + i)];
          at[0] += w * ((p >> 16) & 0xFF);
          at[1] += w * ((p >> 8) & 0xFF);
          at[2] += w * (p & 0xFF);
        }
      }
    }
  }
  std::vector<int> levels;
  for (const double sum : sums) levels.push_back(static_cast<int>(std::floor(sum / (across * down) + 1e-6)));
  return levels;
}

Drift driftFrom(const std::vector<int>& reference, const QImage& result) {
  Drift drift;
  const int side = result.width();
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const QRgb got = result.pixel(x, y);
      const int levels[3] = {qRed(got), qGreen(got), qBlue(got)};
      for (int c = 0; c < 3; ++c) {
        const int difference = std::abs(levels[c] - reference[3 * (static_cast<std::size_t>(y) * side + x) + c]);
        drift.mean[c] += static_cast<double>(difference) / (side * side);
        drift.largest[c] = std::max(drift.largest[c], difference);
      }
    }
  return drift;
}

testing::AssertionResult faithful(const Drift& drift) {
  for (int c = 0; c < 3; ++c)
    if (drift.mean[c] > 0.5 || drift.largest[c] > 2)
      return testing::AssertionFailure() << "channel " << "RGB"[c] << ": mean drift " << drift.mean[c]
                                         << ", largest " << drift.largest[c];
  return testing::AssertionSuccess();
}

// One row per way of writing a picture; a reader joins by adding its row.
struct WrittenFormat {
  const char* name;
  std::function<icon::Bytes(const Rgb&)> write;
};

icon::Bytes tiffFile(const Rgb& p, reader_tests::TiffLayout layout) {
  layout.width = p.width;
  layout.height = p.height;
  return reader_tests::writeTiff(layout, [&](int x, int y, int c) { return p.at(x, y)[c]; });
}

icon::Bytes gifFile(const Rgb& p) {
  std::vector<reader_tests::Colour> colours(static_cast<std::size_t>(test_pictures::entries(8)));
  for (std::size_t i = 0; i < colours.size(); ++i) test_pictures::paletteEntry(8, static_cast<int>(i), colours[i].data());
  return reader_tests::writeGif(p.width, p.height, colours, [&](int x, int y) {
    return static_cast<std::uint8_t>(test_pictures::paletteIndex(8, p.at(x, y)));
  });
}

const WrittenFormat kWrittenFormats[] = {
    {"Bmp24", [](const Rgb& p) { return test_pictures::bmpFile(p, 24); }},
    {"Bmp8", [](const Rgb& p) { return test_pictures::bmpFile(p, 8); }},
    {"Bmp4", [](const Rgb& p) { return test_pictures::bmpFile(p, 4); }},
    {"Bmp1", [](const Rgb& p) { return test_pictures::bmpFile(p, 1); }},
    {"Png", [](const Rgb& p) { return test_pictures::pngFile(p, false); }},
    {"PngInterlaced", [](const Rgb& p) { return test_pictures::pngFile(p, true); }},
    {"Pcx8", [](const Rgb& p) { return test_pictures::pcxFile(p, 8); }},
    {"Pcx1", [](const Rgb& p) { return test_pictures::pcxFile(p, 1); }},
    {"TiffLzw", [](const Rgb& p) { return tiffFile(p, {.compression = COMPRESSION_LZW}); }},
    {"TiffTiled", [](const Rgb& p) { return tiffFile(p, {.compression = COMPRESSION_ADOBE_DEFLATE, .tileSide = 256}); }},
    {"TiffPlanar", [](const Rgb& p) { return tiffFile(p, {.rowsPerStrip = 64, .planar = true}); }},
    {"TiffUpsideDown", [](const Rgb& p) { return tiffFile(p, {.orientation = ORIENTATION_BOTLEFT}); }},
    {"Gif", gifFile},
};

class ReducedWhileDecoding : public testing::TestWithParam<WrittenFormat> {};

TEST_P(ReducedWhileDecoding, IconImagesStayCloseToTheExactAverageOfTheFullSizePicture) {
  for (const auto& [width, height] : kSizes)
    for (const Content content : {Content::PhotoLike, Content::SharpEdges}) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) +
                   (content == Content::PhotoLike ? " photo-like" : " sharp edges"));
      const icon::Bytes file = GetParam().write(picture(width, height, content));
      const auto fullSize = readers::readPicture(file, 0);
      const auto reduced = readers::readPicture(file, decodeMinSide);
      ASSERT_TRUE(fullSize && reduced);
      ASSERT_EQ(fullSize->width, width);
      // Otherwise this would compare the full-size picture with itself.
      ASSERT_LT(static_cast<std::int64_t>(reduced->width) * reduced->height, std::int64_t{width} * height / 10);
      for (const int side : {16, 32}) {
        SCOPED_TRACE(side);
        const std::vector<int> reference = exactAverage(*fullSize, side);
        // The reference truncates as the canvas does: the full-size picture
        // drawn the same way must meet the bounds too.
        EXPECT_TRUE(faithful(driftFrom(reference, convertedAt(pictureOf(*fullSize), side))));
        EXPECT_TRUE(faithful(driftFrom(reference, convertedAt(pictureOf(*reduced), side))));
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ReducedWhileDecoding, testing::ValuesIn(kWrittenFormats),
                         [](const testing::TestParamInfo<WrittenFormat>& info) { return info.param.name; });

}  // namespace
