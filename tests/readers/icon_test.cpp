// Tests of readers::readIcon (ICO and CUR) against ImageMagick-made icons
// (tests/fixtures/make-bmp-ico-pcx-fixtures.sh), icons assembled here from the
// ImageMagick BMP fixtures (a DIB with doubled height and an AND mask; clearer
// than asking an encoder for each depth), and hostile variants of both.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "reader_test_support.h"

namespace {

using namespace reader_tests;

// Wraps readIcon over a view of the whole buffer, and is also the reader handed to
// expectEveryPrefixRefused.
readers::Decoded read(const Bytes& b) { return readers::readIcon(readers::ByteView(b)); }

// The top byte of each colour is its alpha, as the tests' pixel >> 24 checks read it: 0xFF is
// opaque.
constexpr std::uint32_t kRed = 0xFFFF0000, kLime = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;
// Masked is what the tests expect of DIBs whose transparency the AND mask decides; Alpha is what
// they expect of 32-bit and PNG images that carry an alpha channel of their own.
const Traits kMaskedIcon = {.kind = PixelKind::Masked, .isIcon = true};
const Traits kAlphaIcon = {.kind = PixelKind::Alpha, .isIcon = true};

// The source pictures of the BMP fixtures (see the fixture script).
const std::uint32_t kColours5x3[3][5] = {
    {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 0), rgb(0, 255, 255)},
    {rgb(255, 0, 255), rgb(255, 255, 255), rgb(0, 0, 0), rgb(128, 64, 32), rgb(32, 64, 128)},
    {rgb(200, 100, 50), rgb(50, 100, 200), rgb(10, 20, 30), rgb(250, 240, 230), rgb(40, 200, 120)},
};
// Rows come first in the table, so c5x3(4, 0) is the top-right cyan.
std::uint32_t c5x3(int x, int y) { return kColours5x3[y][x]; }
// For example, (2, 3) gives rgb(34, 51, 35).
std::uint32_t g16(int x, int y) { return rgb(17 * x, 17 * y, 16 * x + y); }
// Every third pixel along the diagonal pattern is white: (0, 0) and (1, 1) are white, and (1, 0)
// is black.
std::uint32_t m16(int x, int y) { return (x + 2 * y) % 3 == 0 ? rgb(255, 255, 255) : rgb(0, 0, 0); }

// --- Building icons --------------------------------------------------------

struct Image {
  // Written into both the width and height bytes of the directory entry; a side of 256 goes in as
  // 0 once it is truncated to a byte.
  std::uint8_t widthByte;
  std::uint8_t colourCount;
  // The image bytes as stored, a DIB or a PNG stream, copied in after the directory.
  Bytes data;
};

// Header, directory, then the images in order. Planes 1 and bit count 32 in
// every entry (the reader ignores both).
Bytes makeIcon(std::uint16_t type, const std::vector<Image>& images) {
  // A 6-byte header and then a 16-byte entry for each image; the reserved first field stays zero.
  Bytes out(6 + 16 * images.size(), 0);
  put16(out, 2, type);
  put16(out, 4, static_cast<std::uint16_t>(images.size()));
  // The first image starts right after the directory: with two images, at 6 + 32 = 38.
  std::size_t offset = out.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::size_t e = 6 + 16 * i;
    out[e] = images[i].widthByte;
    out[e + 1] = images[i].widthByte;
    out[e + 2] = images[i].colourCount;
    put16(out, e + 4, 1);
    put16(out, e + 6, 32);
    put32(out, e + 8, static_cast<std::uint32_t>(images[i].data.size()));
    // The offsets accumulate in the same order as the images are appended below, so each entry
    // points at its own image.
    put32(out, e + 12, static_cast<std::uint32_t>(offset));
    offset += images[i].data.size();
  }
  for (const auto& image : images) out.insert(out.end(), image.data.begin(), image.data.end());
  return out;
}

// An icon DIB made from a 40-byte-header bottom-up BMP fixture (whose pixels
// directly follow its colour table): the height doubled and an AND mask with
// the bits masked(x, y) appended.
Bytes dibFromBmp(const Bytes& bmp, const std::function<bool(int, int)>& masked) {
  // BITMAPINFOHEADER width and height, at file offsets 18 and 22, past the 14-byte file header.
  const int width = static_cast<int>(get32(bmp, 18));
  const int height = static_cast<int>(get32(bmp, 22));
  // The file header is dropped, so every DIB field sits 14 bytes before its file offset; the
  // height is then at 8.
  Bytes dib(bmp.begin() + 14, bmp.end());
  put32(dib, 8, static_cast<std::uint32_t>(2 * height));
  // Mask rows are padded to 32 bits: width 5 or 16 takes 4 bytes, and width 33 takes 8.
  const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  for (int row = 0; row < height; ++row) {
    // Rows go bottom-up, as the fixtures store them, so row 0 of the mask holds picture row height
    // - 1.
    const int y = height - 1 - row;
    Bytes bits(stride, 0);
    // The leftmost pixel is the high bit: x = 9 sets 0x40 in bits[1].
    for (int x = 0; x < width; ++x)
      if (masked(x, y)) bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    // The mask is appended after the pixels, which the fixture is taken to run up to its end.
    dib.insert(dib.end(), bits.begin(), bits.end());
  }
  return dib;
}

// True where x + 3y is a multiple of 4: (0, 0), (4, 0), (1, 1) and (2, 2) are masked.
bool pattern(int x, int y) { return (x + 3 * y) % 4 == 0; }
// An all-clear mask: every pixel is opaque.
bool nothing(int, int) { return false; }

// What a masked DIB should decode to: 0, transparent black, where pattern sets the mask bit, and
// the source colour elsewhere.
Expected masked(std::uint32_t (*picture)(int, int)) {
  return [picture](int x, int y) { return pattern(x, y) ? 0u : picture(x, y); };
}

// --- ImageMagick icons -----------------------------------------------------

TEST(ReadIcon, TakesTheLargestImageInEitherOrder) {
  // Both fixtures hold the same two images in opposite directory order; either way the 32 x 32 one
  // must come back.
  for (const char* file : {"ico/argb-16-32.ico", "ico/argb-32-16.ico"}) {
    SCOPED_TRACE(file);
    const auto r = read(loadFixture(file));
    ASSERT_TRUE(hasShape(r, 32, 32, kAlphaIcon));
    EXPECT_EQ(r->pixel(0, 0), kBlue) << "have " << hex(r->pixel(0, 0));
    EXPECT_EQ(r->pixel(3, 3), kBlue) << "have " << hex(r->pixel(3, 3));
    EXPECT_EQ(r->pixel(4, 0), kLime) << "have " << hex(r->pixel(4, 0));
    EXPECT_EQ(r->pixel(30, 31), kLime) << "have " << hex(r->pixel(30, 31));
    // That corner pixel is fully transparent in the fixture's alpha channel.
    EXPECT_EQ(r->pixel(31, 31) >> 24, 0u) << "alpha of (31, 31): have " << hex(r->pixel(31, 31)) << ", want 0x00";
  }
  // Entry 1 is read directly, bypassing the choice of the largest, so the 16 x 16 image is checked
  // too.
  const auto sixteen = readers::readIconImage(readers::ByteView(loadFixture("ico/argb-32-16.ico")),
                                              readers::readIconDirectory(loadFixture("ico/argb-32-16.ico"))->at(1));
  ASSERT_TRUE(hasShape(sixteen, 16, 16, kAlphaIcon));
  EXPECT_EQ(sixteen->pixel(7, 7), kBlue) << "have " << hex(sixteen->pixel(7, 7));
  EXPECT_EQ(sixteen->pixel(8, 0), kRed) << "have " << hex(sixteen->pixel(8, 0));
  EXPECT_EQ(sixteen->pixel(15, 15) >> 24, 0u) << "alpha of (15, 15): have " << hex(sixteen->pixel(15, 15));
}

TEST(ReadIcon, FourBitImagesTakeTheLargest) {
  // 4-bit DIBs with an all-clear AND mask: every pixel opaque.
  const auto r = read(loadFixture("ico/pal4-32-16.ico"));
  // The top-left 4 x 4 block is blue, and everything else lime.
  EXPECT_TRUE(samePicture(r, 32, 32, [](int x, int y) { return x < 4 && y < 4 ? kBlue : kLime; },
                          kMaskedIcon));
}

TEST(ReadIcon, PngImageGoesToReadPng) {
  const auto r = read(loadFixture("ico/png-16-256.ico"));
  // The embedded 256 x 256 PNG is decoded and still marked as an icon.
  ASSERT_TRUE(r) << "have a refusal, want the 256x256 PNG image";
  EXPECT_EQ(r->width, 256);
  EXPECT_EQ(r->height, 256);
  EXPECT_TRUE(r->isIcon);
  EXPECT_EQ(r->pixel(0, 0), kBlue) << "have " << hex(r->pixel(0, 0));
  EXPECT_EQ(r->pixel(127, 127), kBlue) << "have " << hex(r->pixel(127, 127));
  EXPECT_EQ(r->pixel(128, 0), kYellow) << "have " << hex(r->pixel(128, 0));
  EXPECT_EQ(r->pixel(255, 255), kYellow) << "have " << hex(r->pixel(255, 255));
}

TEST(ReadIcon, CursorIsReadLikeAnIcon) {
  // ImageMagick writes type 1 even for cur:, so the cursor is the icon with
  // type 2 and hotspots (5, 7) in the planes and bit count fields.
  Bytes cur = loadFixture("ico/pal4-32-16.ico");
  // Type 2 marks a cursor.
  put16(cur, 2, 2);
  // The two entries start at 6 and 22; each one's planes and bit count fields take the hotspot x =
  // 5 and y = 7.
  for (std::size_t e : {6u, 22u}) {
    put16(cur, e + 4, 5);
    put16(cur, e + 6, 7);
  }
  EXPECT_TRUE(samePicture(read(cur), 32, 32, [](int x, int y) { return x < 4 && y < 4 ? kBlue : kLime; },
                          kMaskedIcon));
  // The ARGB fixture as a cursor must keep its shape and alpha.
  Bytes argb = loadFixture("ico/argb-16-32.ico");
  put16(argb, 2, 2);
  EXPECT_TRUE(hasShape(read(argb), 32, 32, kAlphaIcon));
}

// --- Icons built from the BMP fixtures -------------------------------------

TEST(ReadIcon, EveryDepthWithAnAndMask) {
  struct Case {
    const char* bmp;
    int width, height;
    std::uint32_t (*picture)(int, int);
  };
  // One fixture for each DIB depth the reader must take: 1, 4, 8 and 24 bits.
  for (const Case& c : {Case{"bmp/pal1-16x16.bmp", 16, 16, m16}, Case{"bmp/pal4-5x3.bmp", 5, 3, c5x3},
                        Case{"bmp/pal8-16x16.bmp", 16, 16, g16}, Case{"bmp/rgb24-5x3.bmp", 5, 3, c5x3}}) {
    SCOPED_TRACE(c.bmp);
    const Bytes bmp = loadFixture(c.bmp);
    ASSERT_FALSE(bmp.empty()) << "fixture missing";
    // The directory claims width 32 whatever the DIB says; the expected size follows the DIB.
    // Types 1 and 2 must read alike.
    EXPECT_TRUE(samePicture(read(makeIcon(1, {{32, 0, dibFromBmp(bmp, pattern)}})), c.width, c.height,
                            masked(c.picture), kMaskedIcon));
    EXPECT_TRUE(samePicture(read(makeIcon(2, {{32, 0, dibFromBmp(bmp, pattern)}})), c.width, c.height,
                            masked(c.picture), kMaskedIcon));
  }
}

TEST(ReadIcon, ThirtyTwoBitsUsesAlphaUnlessEveryAlphaByteIsZero) {
  // With alpha taken, the AND mask is ignored: every pixel keeps alpha 0x80, masked or not.
  const Bytes bmp = loadFixture("bmp/rgb32-5x3.bmp");  // alpha 0x80 everywhere
  EXPECT_TRUE(samePicture(read(makeIcon(1, {{32, 0, dibFromBmp(bmp, pattern)}})), 5, 3,
                          [](int x, int y) { return (c5x3(x, y) & 0x00FFFFFF) | 0x80000000u; }, kAlphaIcon));

  // Every alpha byte 0: the mask decides, and a masked pixel keeps its colour.
  Bytes zero = bmp;
  // Field 10 is the file offset of the pixels, and + 3 steps to each 4-byte pixel's alpha byte,
  // which is zeroed.
  for (std::size_t i = get32(bmp, 10) + 3; i < zero.size(); i += 4) zero[i] = 0;
  // With no usable alpha the mask decides: masked pixels keep their colour at alpha 0, and the
  // others are opaque.
  EXPECT_TRUE(samePicture(read(makeIcon(1, {{32, 0, dibFromBmp(zero, pattern)}})), 5, 3,
                          [](int x, int y) { return pattern(x, y) ? c5x3(x, y) & 0x00FFFFFF : c5x3(x, y); },
                          kAlphaIcon));

  // One non-zero alpha byte is enough to take the alpha channel.
  Bytes one = zero;
  // The first stored pixel of a bottom-up file is the bottom-left one, (0, 2).
  one[get32(bmp, 10) + 3] = 0x01;  // bottom-left pixel
  const auto r = read(makeIcon(1, {{32, 0, dibFromBmp(one, pattern)}}));
  ASSERT_TRUE(hasShape(r, 5, 3, kAlphaIcon));
  // That one byte switches to the alpha channel: (0, 2) gets alpha 1, and (1, 2), which pattern
  // leaves clear, still gets alpha 0.
  EXPECT_EQ(r->pixel(0, 2), (c5x3(0, 2) & 0x00FFFFFF) | 0x01000000u) << "have " << hex(r->pixel(0, 2));
  EXPECT_EQ(r->pixel(1, 2), c5x3(1, 2) & 0x00FFFFFF) << "have " << hex(r->pixel(1, 2));
}

TEST(ReadIcon, ThirtyTwoBitsWithoutAnAndMaskTakesItsAlpha) {
  // As Pillow writes them: the colour rows end the image.
  const Bytes bmp = loadFixture("bmp/rgb32-5x3.bmp");  // alpha 0x80 everywhere
  Bytes dib = dibFromBmp(bmp, pattern);
  // Drops the mask: 3 rows of 4 bytes at width 5.
  dib.resize(dib.size() - 3 * 4);
  EXPECT_TRUE(samePicture(read(makeIcon(1, {{5, 0, dib}})), 5, 3,
                          [](int x, int y) { return (c5x3(x, y) & 0x00FFFFFF) | 0x80000000u; }, kAlphaIcon));
  // With every alpha byte 0 there is no mask to turn to: all transparent.
  for (std::size_t i = get32(bmp, 10) - 14 + 3; i < dib.size(); i += 4) dib[i] = 0;
  // The DIB lacks the 14-byte file header, hence - 14. Every alpha is now 0, and with no mask the
  // whole picture comes back transparent.
  EXPECT_TRUE(samePicture(read(makeIcon(1, {{5, 0, dib}})), 5, 3,
                          [](int x, int y) { return c5x3(x, y) & 0x00FFFFFF; }, kAlphaIcon));
}

TEST(ReadIcon, LargerInfoHeader) {
  Bytes dib = dibFromBmp(loadFixture("bmp/pal8-16x16.bmp"), pattern);
  // The header grows from 40 to 124 bytes, with 84 zero bytes inserted before the colour table;
  // the reader must use the size field to find the table.
  dib.insert(dib.begin() + 40, 124 - 40, 0);
  put32(dib, 0, 124);
  EXPECT_TRUE(samePicture(read(makeIcon(1, {{16, 0, dib}})), 16, 16, masked(g16), kMaskedIcon));
}

// A 32-bit DIB of side x side in one colour, every pixel opaque.
Bytes solidDib(int side, std::uint32_t colour) {
  Bytes dib(40, 0);
  put32(dib, 0, 40);
  put32(dib, 4, static_cast<std::uint32_t>(side));
  // The height is doubled for the mask; compression stays 0.
  put32(dib, 8, static_cast<std::uint32_t>(2 * side));
  put16(dib, 12, 1);
  put16(dib, 14, 32);
  for (int i = 0; i < side * side; ++i) {
    // Each pixel is appended as four zero bytes and then overwritten with the colour, side * side
    // times.
    dib.insert(dib.end(), 4, 0);
    put32(dib, dib.size() - 4, colour);
  }
  // The mask is all zero, so every pixel stays opaque; at side 48 that is 8 bytes a row for 48
  // rows.
  dib.insert(dib.end(), static_cast<std::size_t>((side + 31) / 32 * 4 * side), 0);  // the AND mask
  return dib;
}

// Each image carries its side in its low bits, e.g. 48 gives 0xFF000030, so the pixel tells which
// image was read.
std::uint32_t colourOfSide(int side) { return 0xFF000000u | static_cast<std::uint32_t>(side); }

TEST(ReadIcon, TheImageForEachDrawnSize) {
  const std::vector<int> ascending = {16, 32, 48, 256};
  const std::vector<int> descending = {256, 48, 32, 16};
  struct Want {
    int drawn;
    int side;
  };
  // The smallest image no smaller than the drawn size wins: 24 takes 32, 33 takes 48 and 64 takes
  // 256. Past the largest (300) or at 0, the largest is taken.
  const Want wants[] = {{16, 16}, {24, 32}, {32, 32}, {33, 48}, {48, 48}, {64, 256}, {256, 256}, {300, 256}, {0, 256}};
  for (const auto& sides : {ascending, descending}) {
    std::vector<Image> images;
    for (const int side : sides)
      images.push_back({static_cast<std::uint8_t>(side & 0xFF), 0, solidDib(side, colourOfSide(side))});
    const Bytes ico = makeIcon(1, images);
    const auto directory = readers::readIconDirectory(readers::ByteView(ico));
    ASSERT_TRUE(directory) << directory.reason();
    for (const Want& want : wants) {
      SCOPED_TRACE("order " + std::to_string(sides.front()) + " first, drawn at " + std::to_string(want.drawn));
      // bestIconImage returns an index into the directory.
      const auto r = readers::readIconImage(readers::ByteView(ico),
                                            directory->at(readers::bestIconImage(*directory, want.drawn)));
      ASSERT_TRUE(hasShape(r, want.side, want.side, kAlphaIcon));
      EXPECT_EQ(r->pixel(0, 0), colourOfSide(want.side)) << "have " << hex(r->pixel(0, 0));
    }
    // Left to choose for itself, read() takes the largest image whichever order the images are in.
    EXPECT_EQ(read(ico)->width, 256) << "the largest, whatever the order";
  }
}

TEST(ReadIcon, AmongEqualSizesMoreColoursThenTheFirst) {
  const Bytes a = dibFromBmp(loadFixture("bmp/pal4-5x3.bmp"), nothing);    // 5x3, 4 bits
  const Bytes b = dibFromBmp(loadFixture("bmp/pal1-16x16.bmp"), nothing);  // 16x16, 1 bit
  const Bytes c = dibFromBmp(loadFixture("bmp/pal1-5x3.bmp"), nothing);    // 5x3 too, black and white
  const Bytes d = dibFromBmp(loadFixture("bmp/pal8-16x16.bmp"), nothing);  // 16x16, 8 bits
  struct Case {
    const char* name;
    std::vector<Image> images;
    int drawn;
    int width;
    unsigned bitCount;
  };
  // In the "not trusted" case the 16 x 16 one-bit image is listed as 5 wide with 16 colours, yet
  // drawn at 5 the real 5-wide 4-bit image wins. The sole image is taken even when the drawn size
  // is larger.
  const Case cases[] = {
      {"more colours first", {{16, 0, d}, {16, 0, b}}, 16, 16, 8},
      {"more colours last", {{16, 0, b}, {16, 0, d}}, 16, 16, 8},
      {"more colours in the middle", {{5, 0, c}, {5, 0, a}, {5, 0, c}}, 5, 5, 4},
      {"the directory size bytes are not trusted", {{5, 16, b}, {16, 0, a}}, 5, 5, 4},
      {"only one, drawn larger", {{48, 0, b}}, 32, 16, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Bytes ico = makeIcon(1, k.images);
    const auto directory = readers::readIconDirectory(readers::ByteView(ico));
    ASSERT_TRUE(directory) << directory.reason();
    // The width and bitCount checked here are the ones the directory reports for the chosen entry;
    // the cases above expect the DIB's, not the entry bytes.
    const readers::IconImage& chosen = directory->at(readers::bestIconImage(*directory, k.drawn));
    EXPECT_EQ(chosen.width, k.width);
    EXPECT_EQ(chosen.bitCount, k.bitCount);
  }
  // Equal in size and colours: the first, told apart by their masks.
  const Bytes masked5x3 = dibFromBmp(loadFixture("bmp/pal4-5x3.bmp"), pattern);
  // a and masked5x3 match in size and depth; only the mask differs, so the picture shows which one
  // was first.
  EXPECT_TRUE(samePicture(read(makeIcon(1, {{5, 0, a}, {5, 0, masked5x3}})), 5, 3, c5x3, kMaskedIcon));
  EXPECT_TRUE(samePicture(read(makeIcon(1, {{5, 0, masked5x3}, {5, 0, a}})), 5, 3, masked(c5x3), kMaskedIcon));
}

// --- The directory size field ----------------------------------------------

constexpr std::size_t kEntrySize = 6 + 8;
// The first entry's offset field, 6 + 12; its size field is at 6 + 8.
constexpr std::size_t kEntryOffset = 6 + 12;
// 6 + 16: the header and one entry.
constexpr std::size_t kDib = 22;  // a one-image icon's DIB

TEST(ReadIcon, SizeFieldLargerThanTheImageIsFine) {
  Bytes ico = makeIcon(1, {{16, 0, dibFromBmp(loadFixture("bmp/pal8-16x16.bmp"), pattern)}});
  ico.insert(ico.end(), 10, 0xEE);
  // The entry's size grows by the 10 trailing bytes, so it covers more than the image needs.
  put32(ico, kEntrySize, get32(ico, kEntrySize) + 10);
  EXPECT_TRUE(samePicture(read(ico), 16, 16, masked(g16), kMaskedIcon));
}

// The size field is one byte short of the DIB, although the file holds every byte of it.
TEST(ReadIcon, SizeFieldSmallerThanTheImageIsRefusedEvenWhenTheBytesAreThere) {
  Bytes ico = makeIcon(1, {{16, 0, dibFromBmp(loadFixture("bmp/pal8-16x16.bmp"), pattern)}});
  put32(ico, kEntrySize, get32(ico, kEntrySize) - 1);  // the AND mask's last byte is outside the entry
  EXPECT_FALSE(read(ico)) << "have " << describe(read(ico)) << ", want a refusal";
}

// --- Hostile variants ------------------------------------------------------

Bytes basePal8() { return makeIcon(1, {{16, 0, dibFromBmp(loadFixture("bmp/pal8-16x16.bmp"), pattern)}}); }
// The directory claims width 32 and 16 colours for a 5 x 3 4-bit DIB.
Bytes basePal4() { return makeIcon(1, {{32, 16, dibFromBmp(loadFixture("bmp/pal4-5x3.bmp"), pattern)}}); }

// A one-image icon whose 40-byte DIB header claims width x (2 height) at
// `bits`, padded with zeros to `total` bytes.
Bytes claim(std::uint32_t width, std::uint32_t dibHeight, std::uint16_t bits, std::size_t total) {
  // Only the header is written; the pixels the claim calls for are missing.
  Bytes dib(40, 0);
  put32(dib, 0, 40);
  put32(dib, 4, width);
  put32(dib, 8, dibHeight);
  put16(dib, 12, 1);
  put16(dib, 14, bits);
  Bytes ico = makeIcon(1, {{0, 0, dib}});
  ico.resize(total, 0);
  // The entry covers the whole padded file: with total 200 that is a size of 178.
  put32(ico, kEntrySize, static_cast<std::uint32_t>(total - kDib));
  return ico;
}

struct HostileCase {
  const char* name;
  std::function<Bytes()> make;
};

// Each variant must be refused; the reasons are in the names.
const HostileCase kHostile[] = {
    {"empty", [] { return Bytes{}; }},
    {"reserved 1", [] { Bytes b = basePal8(); put16(b, 0, 1); return b; }},
    {"type 0", [] { Bytes b = basePal8(); put16(b, 2, 0); return b; }},
    {"type 3", [] { Bytes b = basePal8(); put16(b, 2, 3); return b; }},
    {"count 0", [] { Bytes b = basePal8(); put16(b, 4, 0); return b; }},
    {"directory past the end (count 1000)", [] { Bytes b = basePal8(); put16(b, 4, 1000); return b; }},
    {"directory past the end (count 65535)", [] { Bytes b = basePal8(); put16(b, 4, 65535); return b; }},
    {"offset past the end", [] { Bytes b = basePal8(); put32(b, kEntryOffset, static_cast<std::uint32_t>(b.size())); return b; }},
    {"offset + size one past the end", [] { Bytes b = basePal8(); put32(b, kEntrySize, get32(b, kEntrySize) + 1); return b; }},
    {"offset + size wraps in 32 bits",
     [] {
       Bytes b = basePal8();
       put32(b, kEntryOffset, 0xFFFFFFF0u);
       // 0xFFFFFFF0 + 0x20 is 0x100000010, which wraps to 0x10 in 32 bits.
       put32(b, kEntrySize, 0x20);
       return b;
     }},
    {"size 0xFFFFFFFF", [] { Bytes b = basePal8(); put32(b, kEntrySize, 0xFFFFFFFFu); return b; }},
    {"size 0", [] { Bytes b = basePal8(); put32(b, kEntrySize, 0); return b; }},
    {"offset inside the directory", [] { Bytes b = basePal8(); put32(b, kEntryOffset, 6); return b; }},
    {"offset 0", [] { Bytes b = basePal8(); put32(b, kEntryOffset, 0); return b; }},
    {"an entry that is not chosen points past the end",
     [] {
       const Bytes dib = dibFromBmp(loadFixture("bmp/pal8-16x16.bmp"), pattern);
       // The two entries are equal in size and colours, so the first is chosen; the second's bad
       // offset must still lead to a refusal.
       Bytes b = makeIcon(1, {{32, 16, dib}, {16, 0, dib}});
       // Offset field of the second entry: 6 + 16 + 12 = 34.
       put32(b, 6 + 16 + 12, static_cast<std::uint32_t>(b.size()));
       return b;
     }},
    {"DIB height odd", [] { Bytes b = basePal8(); put32(b, kDib + 8, 31); return b; }},
    {"DIB height 0", [] { Bytes b = basePal8(); put32(b, kDib + 8, 0); return b; }},
    {"DIB height negative (top-down)", [] { Bytes b = basePal8(); put32(b, kDib + 8, static_cast<std::uint32_t>(-32)); return b; }},
    {"DIB height INT_MIN", [] { Bytes b = basePal8(); put32(b, kDib + 8, 0x80000000u); return b; }},
    {"DIB width 0", [] { Bytes b = basePal8(); put32(b, kDib + 4, 0); return b; }},
    {"DIB width negative", [] { Bytes b = basePal8(); put32(b, kDib + 4, static_cast<std::uint32_t>(-16)); return b; }},
    {"ICO 65535x65535 in 200 bytes", [] { return claim(65535, 2 * 65535, 32, 200); }},
    {"ICO 16384x16384 (past maxPixels) in 200 bytes", [] { return claim(16384, 2 * 16384, 32, 200); }},
    {"ICO 8000x8000 (acceptable size) in 200 bytes", [] { return claim(8000, 16000, 32, 200); }},
    {"ICO 8000x8000 at 1 bit in 200 bytes", [] { return claim(8000, 16000, 1, 200); }},
    {"truncated XOR data", [] { Bytes b = basePal8(); b.resize(kDib + 40 + 1024 + 100); put32(b, kEntrySize, static_cast<std::uint32_t>(b.size() - kDib)); return b; }},
    {"truncated AND mask", [] { Bytes b = basePal8(); b.resize(b.size() - 1); put32(b, kEntrySize, static_cast<std::uint32_t>(b.size() - kDib)); return b; }},
    {"no AND mask at all", [] { Bytes b = basePal8(); b.resize(b.size() - 16 * 4); put32(b, kEntrySize, static_cast<std::uint32_t>(b.size() - kDib)); return b; }},
    {"palette index past colours used (255 of 256)", [] { Bytes b = basePal8(); put32(b, kDib + 32, 255); return b; }},
    {"palette index past colours used (14 of 16 at 4 bits)", [] { Bytes b = basePal4(); put32(b, kDib + 32, 14); return b; }},
    {"colours used 257 at 8 bits", [] { Bytes b = basePal8(); put32(b, kDib + 32, 257); return b; }},
    {"colours used 17 at 4 bits", [] { Bytes b = basePal4(); put32(b, kDib + 32, 17); return b; }},
    {"colour table past the end (24 bits, colours used 0x40000000)",
     [] { return makeIcon(1, {{32, 0, [] { Bytes d = dibFromBmp(loadFixture("bmp/rgb24-5x3.bmp"), pattern); put32(d, 32, 0x40000000u); return d; }()}}); }},
    {"bit count 2", [] { Bytes b = basePal4(); put16(b, kDib + 14, 2); return b; }},
    {"bit count 30000", [] { Bytes b = basePal8(); put16(b, kDib + 14, 30000); return b; }},
    {"planes 0", [] { Bytes b = basePal8(); put16(b, kDib + 12, 0); return b; }},
    {"compression RLE8", [] { Bytes b = basePal8(); put32(b, kDib + 16, 1); return b; }},
    {"compression BI_BITFIELDS", [] { Bytes b = basePal8(); put16(b, kDib + 14, 32); put32(b, kDib + 16, 3); return b; }},
    {"DIB header size 12 (a whole core-header DIB; icons need BITMAPINFOHEADER)",
     [] {
       const Bytes bmp = loadFixture("bmp/rgb24-5x3-core.bmp");
       Bytes dib(bmp.begin() + 14, bmp.end());
       // In the 12-byte core header the height is a 16-bit field at DIB offset 6; 6 is twice the
       // picture's 3 rows.
       put16(dib, 6, 6);  // height 2 x 3
       // The mask: 3 rows of 4 bytes.
       dib.insert(dib.end(), 3 * 4, 0);  // AND mask
       return makeIcon(1, {{32, 0, dib}});
     }},
    {"a whole 32-bit BI_BITFIELDS DIB (icons need BI_RGB)",
     [] {
       const Bytes bmp = loadFixture("bmp/rgb32-5x3.bmp");
       Bytes dib = dibFromBmp(bmp, pattern);
       const std::uint8_t masks[12] = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
       // Three 4-byte masks after the 40-byte header.
       dib.insert(dib.begin() + 40, masks, masks + 12);
       // Compression 3, BI_BITFIELDS.
       put32(dib, 16, 3);
       return makeIcon(1, {{32, 0, dib}});
     }},
    {"DIB header size 41", [] { Bytes b = basePal8(); put32(b, kDib, 41); return b; }},
    {"DIB header size past the entry", [] { Bytes b = basePal8(); put32(b, kEntrySize, 39); return b; }},
    {"PNG signature then garbage",
     [] { return makeIcon(1, {{0, 0, Bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8}}}); }},
    {"PNG signature only", [] { return makeIcon(1, {{0, 0, Bytes{0x89, 0x50, 0x4E, 0x47}}}); }},
};

TEST(ReadIcon, HostileVariantsAreRefused) {
  // The base icons must decode, so each refusal below comes from the change the variant makes.
  ASSERT_TRUE(read(basePal8())) << "base icon: have a refusal, want a picture";
  ASSERT_TRUE(read(basePal4())) << "base icon: have a refusal, want a picture";
  for (const auto& c : kHostile) {
    SCOPED_TRACE(c.name);
    const Bytes b = c.make();
    const auto r = read(b);
    EXPECT_FALSE(r) << c.name << ": have " << describe(r) << ", want a refusal";
  }
}

TEST(ReadIcon, EveryTruncatedPrefixIsRefused) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const char* f : {"ico/argb-16-32.ico", "ico/argb-32-16.ico", "ico/pal4-32-16.ico", "ico/png-16-256.ico"})
    files.emplace_back(f, loadFixture(f));
  files.emplace_back("built 8-bit", basePal8());
  files.emplace_back("built 4-bit", basePal4());
  files.emplace_back("built 1 + 24-bit", makeIcon(1, {{16, 0, dibFromBmp(loadFixture("bmp/pal1-16x16.bmp"), pattern)},
                                                      {32, 0, dibFromBmp(loadFixture("bmp/rgb24-5x3.bmp"), pattern)}}));
  for (const auto& [name, b] : files) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(b.empty()) << "fixture missing";
    const auto whole = read(b);
    EXPECT_TRUE(whole) << "the whole file: have a refusal, want a picture";
    // The whole file decodes, and read is the reader applied to each of its prefixes.
    expectEveryPrefixRefused(b, name, read);
  }
}

}  // namespace
