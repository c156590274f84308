// The multi-size icon and its 32-bit working icons, byte by byte.

#include <gtest/gtest.h>

#include "icon/icon_file.h"
#include "icon/multi_size.h"
#include "readers/png_writer.h"
#include "tests/support/multi_size_check.h"

namespace {

using icon::AlphaImage;
using icon::Bytes;
using icon::Size;

// Pixel (x, y) is blue x, green y, red the side; alpha 0 on the diagonal,
// 1 just right of it, 128 elsewhere in the top row, else 255.
AlphaImage patterned(int side) {
  // The buffer must hold four bytes per pixel, top row first, since the loop writes bytes (y *
  // side + x) * 4 through (y * side + x) * 4 + 3.
  AlphaImage image{side, Bytes(icon::alphaColourLength(side))};
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      std::uint8_t* p = image.bgra.data() + (y * side + x) * 4;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      // Red carries the side, so images of different sides differ; the cast wraps it, so for side
      // 256 red is 0.
      p[2] = static_cast<std::uint8_t>(side);
      // In the top row this gives alpha 0 at x = 0, 1 at x = 1 and 128 from x = 2 on; below the
      // top row, alpha 0 and 1 fall on the diagonal and its right neighbour.
      p[3] = x == y ? 0 : x == y + 1 ? 1 : y == 0 ? 128 : 255;
    }
  return image;
}

// The working icon of the pattern, from its colour rows and alpha bytes,
// bottom row first as the file keeps them.
std::optional<Bytes> patternedWorkingIcon(Size size) {
  const AlphaImage image = patterned(icon::side(size));
  Bytes block, alpha;
  // Rows run from y = side - 1 down to 0; block takes three bytes (blue, green, red) per pixel and
  // alpha takes one, so side 16 gives 768 and 256 bytes.
  for (int y = image.side - 1; y >= 0; --y)
    for (int x = 0; x < image.side; ++x) {
      const std::uint8_t* p = image.bgra.data() + (y * image.side + x) * 4;
      block.insert(block.end(), p, p + 3);
      alpha.push_back(p[3]);
    }
  return icon::alphaWorkingIcon(size, block, alpha);
}

std::vector<AlphaImage> patternedBitmaps() {
  std::vector<AlphaImage> bitmaps;
  // One image per entry of multiSizeBitmapSides, in that order; the tests below treat the entries
  // as 16, 24, 32 and 48.
  for (int side : icon::multiSizeBitmapSides) bitmaps.push_back(patterned(side));
  return bitmaps;
}

// Enough of a PNG for the writer, which only stores it: signature, IHDR
// of 256x256 RGBA, and an odd length so nothing after it can be aligned by luck.
Bytes pngStandIn() {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
            0,    0,   1,   0,   0,    0,    1,    0,    8, 6, 0, 0,  0,   0,   0,   0,   0};
  // resize keeps the 33 bytes above and fills up to 301 bytes with 0x5A.
  png.resize(301, 0x5A);
  return png;
}

std::uint32_t argb(const AlphaImage& image, int x, int y) {
  // The four bytes blue, green, red, alpha read little-endian give 0xAARRGGBB.
  return le::get32(image.bgra.data() + (y * image.side + x) * 4);
}

TEST(MultiSizeIcon, KeepsEveryRuleOfTheFormatAndHoldsThePixelsBottomUp) {
  const auto bitmaps = patternedBitmaps();
  const Bytes png = pngStandIn();
  const auto file = icon::multiSizeIcon(bitmaps, png);
  ASSERT_TRUE(file);
  for (const std::string& fault : multi_size_check::faults(*file)) ADD_FAILURE() << fault;
  // 86 is the 6-byte header plus five 16-byte entries; each bitmap is a 40-byte header, four
  // colour bytes per pixel and mask rows padded to four bytes, e.g. 16: 40 + 1024 + 16 * 4 = 1128,
  // and 48: 40 + 9216 + 48 * 8 = 9640.
  EXPECT_EQ(file->size(), 86 + png.size() + 1128 + 2440 + 4264 + 9640);
  // GdkPixbuf shows garbage for the 48 image when a larger PNG entry's data
  // lies after it.
  EXPECT_EQ(le::get32(file->data() + 6 + 4 * 16 + 12), 86u) << "the PNG's data comes first";
  EXPECT_TRUE(std::equal(png.begin(), png.end(), file->begin() + 86));
  for (std::size_t i = 0; i < bitmaps.size(); ++i) {
    // bitmapPixels gives image i top row first, so matching the pattern's row-major order shows
    // the bottom-up rows were read back in order.
    const auto pixels = multi_size_check::bitmapPixels(*file, i);
    const int side = bitmaps[i].side;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        ASSERT_EQ(pixels[static_cast<std::size_t>(y * side + x)], argb(bitmaps[i], x, y))
            << "side " << side << " at " << x << "," << y;
  }
}

TEST(MultiSizeIcon, IsWhatTheModelsWriterLaysOut) {
  const AlphaImage large = patterned(256);
  // Here the PNG is a real encoding of the 256 pattern, so the model can hold the same pixels as a
  // png image.
  const auto file = icon::multiSizeIcon(patternedBitmaps(), *readers::encodePng(256, large.bgra));
  ASSERT_TRUE(file);
  icon::Icon model;
  for (const AlphaImage& bitmap : patternedBitmaps())
    model.images.push_back({bitmap.side, icon::Storage::colour32WithMask, bitmap.bgra});
  model.images.push_back({256, icon::Storage::png, large.bgra});
  // Both sides are optionals, so a refusal on only one side also fails.
  EXPECT_EQ(icon::writeIconFile(model), file);
}

TEST(MultiSizeIcon, IsToldFromTheClassicLayoutsAndFromOtherIcons) {
  const auto file = icon::multiSizeIcon(patternedBitmaps(), pngStandIn());
  ASSERT_TRUE(file);
  EXPECT_TRUE(icon::isMultiSizeIcon(*file));
  Bytes otherSides = *file;
  // Offset 6 + 16 is the width byte of the second entry.
  otherSides[6 + 16] = 20;  // the second entry 20 pixels wide
  EXPECT_FALSE(icon::isMultiSizeIcon(otherSides));
  // 50 bytes end inside the 86-byte directory.
  EXPECT_FALSE(icon::isMultiSizeIcon(Bytes(file->begin(), file->begin() + 50))) << "cut inside the directory";
  EXPECT_FALSE(icon::isMultiSizeIcon(*patternedWorkingIcon(Size::x16)));
}

TEST(MultiSizeIcon, RefusesBitmapsOfTheWrongSideOrOrderAndBytesThatAreNoPng) {
  const Bytes png = pngStandIn();
  auto bitmaps = patternedBitmaps();
  std::swap(bitmaps[1], bitmaps[2]);
  EXPECT_FALSE(icon::multiSizeIcon(bitmaps, png)) << "24 and 32 swapped";
  bitmaps = patternedBitmaps();
  bitmaps[3].bgra.pop_back();
  EXPECT_FALSE(icon::multiSizeIcon(bitmaps, png)) << "48 one byte short";
  bitmaps = patternedBitmaps();
  EXPECT_FALSE(icon::multiSizeIcon(std::span(bitmaps).first(3), png)) << "three bitmaps";
  EXPECT_FALSE(icon::multiSizeIcon(bitmaps, Bytes(png.begin() + 1, png.end()))) << "no PNG signature";
  EXPECT_FALSE(icon::multiSizeIcon(bitmaps, {}));
}

TEST(AlphaWorkingIcon, PaintsOpaqueClearsToTransparentAndReadsBack) {
  for (Size size : {Size::x16, Size::x32}) {
    const int side = icon::side(size);
    SCOPED_TRACE(side);
    auto working = patternedWorkingIcon(size);
    ASSERT_TRUE(working);
    ASSERT_EQ(working->size(), icon::alphaWorkingIconLength(size));
    // As a one-image file it keeps the same rules: its entry and image are
    // those of the multi-size file's image of that side.
    EXPECT_EQ(le::get16(working->data() + 4), 1);
    EXPECT_EQ(working->at(6), side);
    EXPECT_EQ(le::get32(working->data() + 6 + 8), icon::alphaImageDataLength(side));
    EXPECT_EQ(le::get32(working->data() + 6 + 12), 22u);

    // Cells count from 1 at the top left; (x, y) holds pattern pixel (x-1, y-1).
    EXPECT_EQ(icon::alphaPixel(*working, size, 3, 1), (icon::AlphaPixel{icon::rgb(side, 0, 2), 128}));
    // Cell (2, 2) is pattern (1, 1), on the diagonal, so alpha 0.
    EXPECT_EQ(icon::alphaPixel(*working, size, 2, 2)->alpha, 0);
    // The 22-byte directory, the 40-byte header and the colour data come before the mask rows; the
    // rows are four bytes each at sides 16 and 32 and stored bottom first, so the top row is the
    // last, row side - 1.
    const std::size_t maskRowOfTop = 22 + 40 + icon::alphaColourLength(side) + 4 * (side - 1);
    // The whole byte equals 0x80 because top-row pixels 1 to 7 have alpha 1 or 128 and stay
    // unmasked.
    EXPECT_EQ(working->at(maskRowOfTop), 0x80) << "the top left pixel, alpha 0, is masked";

    ASSERT_TRUE(icon::paintAlphaPixel(*working, size, 1, 1, icon::rgb(0xFF, 0x10, 0x20)));
    EXPECT_EQ(icon::alphaPixel(*working, size, 1, 1), (icon::AlphaPixel{icon::rgb(0xFF, 0x10, 0x20), 255}));
    EXPECT_EQ(working->at(maskRowOfTop), 0x00) << "painting a colour clears the mask bit";

    // Cell (side, 1) is the top right pixel, with alpha 128 before.
    ASSERT_TRUE(icon::makeAlphaPixelTransparent(*working, size, side, 1));
    EXPECT_EQ(icon::alphaPixel(*working, size, side, 1), (icon::AlphaPixel{0, 0}));
    // For side 16 this is byte 1, bit 0x80 >> 7 = 0x01; the other top-row pixels in that byte keep
    // their bits clear.
    EXPECT_EQ(working->at(maskRowOfTop + static_cast<std::size_t>(side - 1) / 8), 0x80 >> ((side - 1) % 8));
    // Pattern (side - 2, side - 1) is neither on the diagonal nor its neighbour, so alpha is 255;
    // the edits above leave it as it was.
    EXPECT_EQ(icon::alphaPixel(*working, size, side - 1, side),
              (icon::AlphaPixel{icon::rgb(side, side - 1, side - 2), 255}));
    const std::size_t bottomRowFirstStored = 22 + 40;
    // Stored pixels take four bytes, blue first, so pixel side - 2 of the bottom row has blue side
    // - 2 at this offset.
    EXPECT_EQ(working->at(bottomRowFirstStored + 4 * static_cast<std::size_t>(side - 2)), side - 2)
        << "the bottom row is stored first";
  }
}

TEST(AlphaWorkingIcon, RefusesCellsOutsideAndIconsOfAnotherLayout) {
  auto working = *patternedWorkingIcon(Size::x16);
  const Bytes before = working;
  // Cells count from 1 to 16, so 0 and 17 on either axis lie outside.
  for (auto [x, y] : {std::pair{0, 1}, {1, 0}, {17, 1}, {1, 17}}) {
    EXPECT_FALSE(icon::paintAlphaPixel(working, Size::x16, x, y, 0)) << x << "," << y;
    EXPECT_FALSE(icon::makeAlphaPixelTransparent(working, Size::x16, x, y)) << x << "," << y;
    EXPECT_FALSE(icon::alphaPixel(working, Size::x16, x, y)) << x << "," << y;
  }
  EXPECT_FALSE(icon::paintAlphaPixel(working, Size::x32, 1, 1, 0)) << "a 16 icon is no 32 icon";
  // None of the refused calls above changed a byte.
  EXPECT_EQ(working, before);
  // 768 is 16 * 16 * 3 colour bytes, and 256 alpha bytes would be needed.
  EXPECT_FALSE(icon::alphaWorkingIcon(Size::x16, Bytes(768), Bytes(255))) << "one alpha byte short";
  EXPECT_FALSE(icon::alphaWorkingIcon(Size::x32, Bytes(768), Bytes(256))) << "16 pixel rows for a 32 icon";
  // 894 is 22 + 40 + 16 * 16 * 3 + 16 * 4, the length of a 16-pixel 24-bit file, so it is not
  // taken for the 32-bit layout.
  Bytes classic(894, 0);
  EXPECT_FALSE(icon::paintAlphaPixel(classic, Size::x16, 1, 1, 0)) << "a 24-bit working icon";
}

TEST(MergeMultiSize, ReplacesTheImagesOf16And32AndNothingElse) {
  const Bytes png = pngStandIn();
  const auto original = *icon::multiSizeIcon(patternedBitmaps(), png);
  Bytes merged = original;
  auto working16 = *patternedWorkingIcon(Size::x16);
  auto working32 = *patternedWorkingIcon(Size::x32);
  // Cell (6, 5) is pattern (5, 4), just right of the diagonal.
  ASSERT_TRUE(icon::makeAlphaPixelTransparent(working16, Size::x16, 6, 5));  // alpha 1 before
  // Cell (32, 32) is pattern (31, 31), on the diagonal.
  ASSERT_TRUE(icon::paintAlphaPixel(working32, Size::x32, 32, 32, icon::rgb(1, 2, 3)));  // alpha 0 before
  ASSERT_TRUE(icon::mergeMultiSize(merged, working16, working32));
  for (const std::string& fault : multi_size_check::faults(merged)) ADD_FAILURE() << fault;

  ASSERT_EQ(merged.size(), original.size());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < merged.size(); ++i)
    if (merged[i] != original[i]) changed.push_back(i);
  // Each cell's four bytes and its mask byte; the 16 cell is in stored row 11,
  // the 32 cell in the bottom row, stored first.
  const std::size_t image16 = le::get32(merged.data() + 6 + 12) + 40;
  const std::size_t image32 = le::get32(merged.data() + 6 + 2 * 16 + 12) + 40;
  // Pattern row 4 of 16 is stored row 15 - 4 = 11, pixel 5 in it; pattern row 31 of 32 is stored
  // row 0, pixel 31.
  const std::size_t pixel16 = image16 + (11 * 16 + 5) * 4, pixel32 = image32 + 31 * 4;
  // Mask rows follow 1024 and 4096 colour bytes; the 16 cell's bit is in byte 5 / 8 = 0 of mask
  // row 11, the 32 cell's in byte 31 / 8 = 3 of row 0. All four colour bytes of each cell change.
  EXPECT_EQ(changed, (std::vector<std::size_t>{pixel16, pixel16 + 1, pixel16 + 2, pixel16 + 3, image16 + 1024 + 11 * 4,
                                               pixel32, pixel32 + 1, pixel32 + 2, pixel32 + 3, image32 + 4096 + 3}));

  Bytes notMultiSize(894, 0);
  // 894 zero bytes are no multi-size file.
  EXPECT_FALSE(icon::mergeMultiSize(notMultiSize, working16, working32));
  // Passing the 32 working icon where the 16 one belongs is refused.
  EXPECT_FALSE(icon::mergeMultiSize(merged, working32, working16));
  // The cut ends 100 bytes into the 32 image's colour data.
  Bytes cut(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(image32 + 100));
  const Bytes cutBefore = cut;
  EXPECT_FALSE(icon::mergeMultiSize(cut, working16, working32)) << "the 32 image runs past the end";
  EXPECT_EQ(cut, cutBefore) << "nothing written, not even the 16 image";
}

}  // namespace
