// The icon core against the byte sequences the icon file format fixes.

#include <gtest/gtest.h>

#include <numeric>

#include "icon/icon_file.h"
#include "icon/icon_template.h"
#include "icon/operations.h"

namespace {

using icon::Bytes;
using icon::Layout;
using icon::Size;

// Each int is narrowed to one byte.
Bytes bytes(std::initializer_list<int> values) { return Bytes(values.begin(), values.end()); }

// No bounds check; callers keep offset + length within from.
Bytes slice(const Bytes& from, std::size_t offset, std::size_t length) {
  return Bytes(from.begin() + static_cast<std::ptrdiff_t>(offset),
               from.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// A colour bitmap whose bytes count 1, 2, 3 and wrap from 255 to 0, so a misplaced or shifted byte
// shows.
Bytes countingBlock(Size size) {
  Bytes block(icon::colourBitmapLength(size));
  std::iota(block.begin(), block.end(), std::uint8_t{1});
  return block;
}

TEST(IconTemplate, BlankFilesAreTheTemplateSlicesBackToBack) {
  Bytes joined;
  // The template holds the three blank files in this order: 894 + 3262 + 4150 = 8306 bytes.
  for (Layout layout : {Layout::single16, Layout::single32, Layout::both}) {
    const Bytes blank = icon::blankIcon(layout);
    joined.insert(joined.end(), blank.begin(), blank.end());
  }
  EXPECT_EQ(joined, Bytes(icon::iconTemplate.begin(), icon::iconTemplate.end()));
  EXPECT_EQ(joined.size(), 8306u);
}

TEST(IconTemplate, Single16FileBeginsWithHeaderDirectoryAndInfoHeader) {
  // Reserved 0, type 1, one image; entry 16x16, planes and bit count 0, length 0x368 = 872, offset
  // 0x16 = 22; info header size 40, width 16, height 32, planes 1, 24 bits.
  const Bytes want = bytes({0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x68, 0x03, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00,
                            0x10, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00});
  EXPECT_EQ(slice(icon::blankIcon(Layout::single16), 0, want.size()), want);
}

TEST(IconTemplate, BothFileHasSecondDirectoryEntryAndInfoHeaders) {
  const Bytes blank = icon::blankIcon(Layout::both);
  EXPECT_EQ(slice(blank, 4, 2), bytes({2, 0}));
  // The second directory entry: 32x32, length 0x0CA8 = 3240, offset 0x038E = 910, just after the
  // first image's 38 + 872 bytes.
  EXPECT_EQ(slice(blank, 22, 16),
            bytes({0x20, 0x20, 0, 0, 0, 0, 0, 0, 0xA8, 0x0C, 0, 0, 0x8E, 0x03, 0, 0}));
  // Info header of the 32x32 image: width 32, height 64, 24 bits, image size 3200.
  EXPECT_EQ(slice(blank, 910, 24), bytes({40, 0, 0, 0, 32, 0, 0, 0, 64, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                                          0x80, 0x0C, 0, 0}));
}

TEST(IconTemplate, PixelsAndMasksOfBlankFilesAreZero) {
  for (Layout layout : {Layout::single16, Layout::single32, Layout::both}) {
    const Bytes blank = icon::blankIcon(layout);
    const auto& file = icon::fileLayout(layout);
    for (std::size_t i = 0; i < file.imageCount; ++i) {
      const auto& image = file.images[i];
      const auto end = image.imageData + icon::imageDataLength(image.size);
      // From each image's colour bitmap to the end of its data every byte is 0, colour and mask
      // alike.
      for (std::size_t at = image.colourBitmap; at < end; ++at) ASSERT_EQ(blank[at], 0) << "offset " << at;
    }
  }
}

TEST(Splice, ReplacesInPlaceAndRefusesToRunPastTheEnd) {
  Bytes icon = icon::blankIcon(Layout::both);
  const Bytes block = countingBlock(Size::x32);
  // 950 is 910 + 40, the start of the 32x32 colour bitmap; splice overwrites 3072 bytes and keeps
  // the length.
  ASSERT_TRUE(icon::splice(icon, 950, block));
  EXPECT_EQ(icon.size(), 4150u);
  EXPECT_EQ(slice(icon, 950, block.size()), block);
  // The bytes just before and after the block stay 0.
  EXPECT_EQ(icon[949], 0);
  EXPECT_EQ(icon[950 + block.size()], 0);

  Bytes small = icon::blankIcon(Layout::single16);
  const Bytes before = small;
  // The 894-byte file cannot take 3072 bytes at 950 or at 200; both refusals leave it unchanged.
  EXPECT_FALSE(icon::splice(small, 950, block));
  EXPECT_FALSE(icon::splice(small, 200, block));
  EXPECT_EQ(small, before);
}

TEST(WorkingIcon, IsTheSingleBlankFileWithTheBlockAt62) {
  const Bytes block = countingBlock(Size::x16);
  // 62 is the 6-byte header, the 16-byte entry and the 40-byte info header, where the colour
  // bitmap begins.
  const auto working = icon::workingIcon(Size::x16, block);
  ASSERT_TRUE(working);
  Bytes want = icon::blankIcon(Layout::single16);
  std::copy(block.begin(), block.end(), want.begin() + 62);
  EXPECT_EQ(*working, want);
  EXPECT_FALSE(icon::workingIcon(Size::x32, block)) << "a 768-byte block cannot fill a 32x32 icon";
  EXPECT_FALSE(icon::workingIcon(Size::x16, {}));
}

TEST(ColourGrid, FollowsBlueGreenRedBottomRowFirst) {
  Bytes block(768, 0);
  // An all-zero block gives the grid constructed from the size alone.
  EXPECT_EQ(*icon::colourGridFromPixelBlock(block, Size::x16), icon::ColourGrid(Size::x16));

  block[0] = 1;  // blue
  block[1] = 2;  // green
  block[2] = 3;  // red
  block[767 - 2] = 0xFF;  // blue of the top-right pixel
  const auto grid = icon::colourGridFromPixelBlock(block, Size::x16);
  ASSERT_TRUE(grid);
  // A grid value packs red lowest, then green, then blue: 3 + 2 x 256 + 1 x 65536.
  EXPECT_EQ(grid->at(0, 0), 3u + 2u * 256 + 1u * 65536);
  // Byte 765 is the blue of the block's last pixel, the top row's rightmost, and shows at at(15,
  // 15) as 0x00FF0000.
  EXPECT_EQ(grid->at(15, 15), 0x00FF0000u);
  EXPECT_EQ(grid->at(0, 1), 0u);
  // A 768-byte block is too short for 32x32.
  EXPECT_FALSE(icon::colourGridFromPixelBlock(block, Size::x32));
}

// x and y count from 1 with y 1 the top row; maskByte is an offset in the whole file, value the
// byte it should then hold, colourOffset the pixel's first colour byte.
struct MaskCase {
  const char* name;
  Size size;
  int x, y;
  std::size_t maskByte;
  std::uint8_t value;
  std::size_t colourOffset;
};

class MakeTransparent : public testing::TestWithParam<MaskCase> {};

TEST_P(MakeTransparent, SetsOneMaskBitAndBlackensThePixel) {
  const MaskCase& c = GetParam();
  // Colour bytes of 0x55 make both the blackened pixel and untouched neighbours visible.
  Bytes working = *icon::workingIcon(c.size, Bytes(icon::colourBitmapLength(c.size), 0x55));
  EXPECT_EQ(icon::isPixelTransparent(working, c.size, c.x, c.y), false);
  ASSERT_TRUE(icon::makePixelTransparent(working, c.size, c.x, c.y));
  EXPECT_EQ(icon::isPixelTransparent(working, c.size, c.x, c.y), true);
  EXPECT_EQ(working[c.maskByte], c.value) << "mask byte " << c.maskByte;
  const Bytes blankMaskWithOneBit = [&] {
    Bytes mask(icon::transparencyMaskLength(c.size), 0);
    // The mask's start offset turns the file offset into an index within the mask.
    mask[c.maskByte - icon::fileLayout(icon::singleLayout(c.size)).images[0].transparencyMask] = c.value;
    return mask;
  }();
  // The file ends with the mask, so matching its tail against a mask of one bit proves no other
  // bit was set.
  EXPECT_EQ(slice(working, working.size() - blankMaskWithOneBit.size(), blankMaskWithOneBit.size()),
            blankMaskWithOneBit)
      << "exactly one mask bit set";
  EXPECT_EQ(slice(working, c.colourOffset, 3), bytes({0, 0, 0}));
  // At x 1 the next pixel's first byte; otherwise the byte just before, the left neighbour's red.
  const std::size_t neighbour = c.x == 1 ? c.colourOffset + 3 : c.colourOffset - 1;
  EXPECT_EQ(working[neighbour], 0x55) << "the neighbouring pixel keeps its colour";
}

// bottom_left_16: the mask starts at 62 + 768 = 830 with the bottom row first, and x 1 is bit
// 0x80; top_right_16: the top row is at 830 + 15 x 4 = 890, so x 16 is bit 0x01 of byte 891; the
// 32x32 top mask row starts at 3134 + 31 x 4 = 3258, so x 25 and x 32 share byte 3261.
INSTANTIATE_TEST_SUITE_P(
    Corners, MakeTransparent,
    testing::Values(MaskCase{"bottom_left_16", Size::x16, 1, 16, 830, 0x80, 62},
                    MaskCase{"bottom_ninth_16", Size::x16, 9, 16, 831, 0x80, 62 + 24},
                    MaskCase{"top_right_16", Size::x16, 16, 1, 891, 0x01, 62 + 15 * 48 + 45},
                    MaskCase{"top_right_32", Size::x32, 32, 1, 3261, 0x01, 62 + 31 * 96 + 93},
                    MaskCase{"top_25th_32", Size::x32, 25, 1, 3261, 0x80, 62 + 31 * 96 + 72},
                    MaskCase{"bottom_left_32", Size::x32, 1, 32, 3134, 0x80, 62}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeTransparent, AccumulatesBitsWithinARow) {
  Bytes working = icon::blankIcon(Layout::single16);
  for (int x : {1, 2, 8, 9, 16}) ASSERT_TRUE(icon::makePixelTransparent(working, Size::x16, x, 16));
  // x 1, 2 and 8 give 0x80 | 0x40 | 0x01 = 0xC1 in the first byte; x 9 and 16 give 0x81 in the
  // second.
  EXPECT_EQ(slice(working, 830, 4), bytes({0xC1, 0x81, 0, 0}));
  for (int x = 1; x <= 16; ++x)
    EXPECT_EQ(icon::isPixelTransparent(working, Size::x16, x, 16), x == 1 || x == 2 || x == 8 || x == 9 || x == 16) << x;
  EXPECT_EQ(icon::isPixelTransparent(working, Size::x16, 1, 15), false) << "the row above";
}

TEST(PaintPixel, WritesBlueGreenRedAndClearsOnlyItsOwnMaskBit) {
  Bytes working = icon::blankIcon(Layout::single16);
  ASSERT_TRUE(icon::makePixelTransparent(working, Size::x16, 2, 3));
  ASSERT_TRUE(icon::makePixelTransparent(working, Size::x16, 3, 3));
  ASSERT_TRUE(icon::paintPixel(working, Size::x16, 2, 3, icon::rgb(0xFF, 0x10, 0x20)));
  const std::size_t at = 62 + 13 * 48 + 3;  // image row 16 - 3, column 1
  EXPECT_EQ(slice(working, at, 3), bytes({0x20, 0x10, 0xFF}));
  // Row 13's mask byte is 830 + 52: x 2's bit 0x40 is cleared and x 3's 0x20 stays.
  EXPECT_EQ(working[830 + 13 * 4], 0x20) << "the painted pixel opaque, its neighbour still transparent";
}

TEST(CellOperations, RefuseCellsOutsideTheImageAndWrongLayouts) {
  Bytes working = icon::blankIcon(Layout::single16);
  const Bytes before = working;
  // Columns and rows run 1 to 16, so 0 and 17 are outside.
  for (auto [x, y] : {std::pair{0, 1}, {1, 0}, {17, 1}, {1, 17}}) {
    EXPECT_FALSE(icon::paintPixel(working, Size::x16, x, y, 0)) << x << "," << y;
    EXPECT_FALSE(icon::makePixelTransparent(working, Size::x16, x, y)) << x << "," << y;
    EXPECT_EQ(icon::isPixelTransparent(working, Size::x16, x, y), std::nullopt) << x << "," << y;
  }
  EXPECT_FALSE(icon::paintPixel(working, Size::x32, 32, 32, 0)) << "894 bytes are no 32x32 icon";
  EXPECT_FALSE(icon::makePixelTransparent(working, Size::x32, 1, 1));
  EXPECT_EQ(icon::isPixelTransparent(working, Size::x32, 1, 1), std::nullopt);
  Bytes empty;
  EXPECT_FALSE(icon::makePixelTransparent(empty, Size::x16, 1, 1));
  EXPECT_EQ(icon::isPixelTransparent(empty, Size::x16, 1, 1), std::nullopt);
  // No refused call wrote anything.
  EXPECT_EQ(working, before);
}

TEST(Merge, CarriesBothImagesAndKeepsHeaderAndDirectory) {
  Bytes working16 = *icon::workingIcon(Size::x16, countingBlock(Size::x16));
  Bytes working32 = *icon::workingIcon(Size::x32, countingBlock(Size::x32));
  ASSERT_TRUE(icon::makePixelTransparent(working32, Size::x32, 1, 1));

  Bytes output = icon::blankIcon(Layout::both);
  const Bytes blank = output;
  ASSERT_TRUE(icon::merge(output, working16, working32));
  EXPECT_EQ(output.size(), 4150u);
  // The first 38 bytes, header and both directory entries, stay the output's own.
  EXPECT_EQ(slice(output, 0, 38), slice(blank, 0, 38));
  // Each working file's image, from offset 22 after its header and single entry, is copied whole
  // into the merged file.
  EXPECT_EQ(slice(output, 38, 872), slice(working16, 22, 872));
  EXPECT_EQ(slice(output, 910, 3240), slice(working32, 22, 3240));

  Bytes single = icon::blankIcon(Layout::single32);
  // The 3262-byte file is refused, and so are the working files given in the wrong order.
  EXPECT_FALSE(icon::merge(single, working16, working32)) << "never merged into a shorter file";
  EXPECT_FALSE(icon::merge(output, working32, working16));
  EXPECT_EQ(single, icon::blankIcon(Layout::single32));
}

// The model image of a working icon's pixel block and mask rows, bottom row
// first: a set bit is alpha 0, its colour kept.
icon::Image modelImage(Size size, const Bytes& block, const Bytes& mask) {
  // Block rows hold 3 bytes a pixel with no padding and mask rows 4 bytes, which fits sides 16 and
  // 32; block row r becomes image row side - 1 - r.
  const int side = icon::side(size);
  icon::Image image = icon::blankImage(side, icon::Storage::colour24WithMask);
  for (int row = 0; row < side; ++row)
    for (int x = 0; x < side; ++x) {
      const std::uint8_t* bgr = block.data() + (row * side + x) * 3;
      const bool transparent = mask[static_cast<std::size_t>(row * 4 + x / 8)] & (0x80 >> (x % 8));
      icon::setPixel(image, {x, side - 1 - row}, {bgr[0], bgr[1], bgr[2], std::uint8_t(transparent ? 0 : 255)});
    }
  return image;
}

TEST(WriteIconFile, LaysOutTheClassicFilesAsTheTemplateDoes) {
  std::vector<Bytes> working;
  std::vector<icon::Image> images;
  for (Size size : {Size::x16, Size::x32}) {
    // Mask rows are 4 bytes; each gets bytes 7 + i in its first side/8 bytes, 2 for 16 and 4 for
    // 32.
    Bytes mask(icon::transparencyMaskLength(size));
    for (std::size_t i = 0; i < mask.size(); ++i)  // the 16 rows' padding stays clear
      mask[i] = i % 4 < static_cast<std::size_t>(icon::side(size) / 8) ? static_cast<std::uint8_t>(7 + i) : 0;
    working.push_back(*icon::workingIcon(size, countingBlock(size), mask));
    images.push_back(modelImage(size, countingBlock(size), mask));
  }
  // The model writer gives the classic working files byte for byte, and the merged file for both
  // images.
  EXPECT_EQ(icon::writeIconFile({{images[0]}}), working[0]);
  EXPECT_EQ(icon::writeIconFile({{images[1]}}), working[1]);
  Bytes both = icon::blankIcon(Layout::both);
  ASSERT_TRUE(icon::merge(both, working[0], working[1]));
  EXPECT_EQ(icon::writeIconFile({images}), both);
}

TEST(LayoutOf, KnowsTheThreeLengthsOnly) {
  // Layouts are told apart by length: 3262 bytes is single32, 4150 both, and 100 bytes matches
  // none.
  EXPECT_EQ(icon::layoutOf(icon::blankIcon(Layout::single32)), Layout::single32);
  EXPECT_EQ(icon::layoutOf(icon::blankIcon(Layout::both)), Layout::both);
  EXPECT_EQ(icon::layoutOf(Bytes(100)), std::nullopt);
}

}  // namespace
