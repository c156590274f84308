// Tests of readers::sniff on the first bytes of each format and their near
// misses, and of readers::readPicture handing each fixture to its reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "reader_test_support.h"
#include "tests/support/picture_files.h"
#include "readers/reduce.h"
#include "written_pictures.h"

namespace {

using namespace reader_tests;

using readers::Format;

// An icon or cursor directory of one entry: `size` bytes of image at `offset`.
Bytes iconHeader(std::uint8_t type, std::uint8_t count, std::uint8_t size, std::uint8_t offset) {
  // A six-byte header is followed by one 16-byte entry. type goes to byte 2, count to byte 4, the
  // image size to byte 14 and its offset to byte 18, so an offset of 22 puts the image just past a
  // one-entry directory.
  return {0, 0, type, 0, count, 0, 32, 32, 0, 0, 1, 0, 32, 0, size, 0, 0, 0, offset, 0, 0, 0};
}

// The bytes of a literal, its terminating zero left out (embedded ones kept).
template <std::size_t N>
Bytes bytesOf(const char (&text)[N]) {
  // N counts the literal's terminating zero, so N - 1 bytes are copied. Zero bytes written inside
  // the literal, as in the box headers below, stay in.
  return Bytes(text, text + N - 1);
}

// The argument is taken by value, so the caller's bytes are left untouched.
Bytes withoutLastByte(Bytes bytes) {
  bytes.pop_back();
  return bytes;
}

TEST(Sniff, RecognisesFormatsByTheirFirstBytes) {
  struct Case {
    const char* name;
    Bytes bytes;
    Format want;
  };
  // Recognised signatures come first, followed by near misses that each change or cut one thing a
  // signature needs and must come out Unknown. Among the icons, offset 21 starts inside the
  // 22-byte directory, and a count of 2 makes the directory 6 + 2·16 = 38 bytes long, so offset 22
  // falls inside it too.
  const Case cases[] = {
      {"BMP", {'B', 'M', 0, 0}, Format::Bmp},
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0}, Format::Jpeg},
      {"icon", iconHeader(1, 1, 40, 22), Format::Icon},
      {"cursor", iconHeader(2, 1, 40, 22), Format::Cursor},
      {"GIF87a", {'G', 'I', 'F', '8', '7', 'a'}, Format::Gif},
      {"GIF89a", {'G', 'I', 'F', '8', '9', 'a'}, Format::Gif},
      {"PCX version 0", {0x0A, 0, 1, 8}, Format::Pcx},
      {"PCX version 5", {0x0A, 5, 1, 8}, Format::Pcx},
      {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, Format::Png},
      {"TIFF little-endian", {'I', 'I', 0x2A, 0}, Format::Tiff},
      {"TIFF big-endian", {'M', 'M', 0, 0x2A}, Format::Tiff},
      {"BigTIFF little-endian", {'I', 'I', 0x2B, 0}, Format::Tiff},
      {"BigTIFF big-endian", {'M', 'M', 0, 0x2B}, Format::Tiff},
      {"WebP", bytesOf("RIFF\x10\0\0\0WEBPVP8L"), Format::Webp},
      {"HEIC", bytesOf("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic"), Format::Heif},
      {"AVIF", bytesOf("\0\0\0\x14" "ftypavif\0\0\0\0mif1"), Format::Heif},
      {"HEIF brand only among the compatible ones", bytesOf("\0\0\0\x18" "ftypXXXX\0\0\0\0isommif1"), Format::Heif},
      {"SVG", bytesOf("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), Format::Svg},
      {"SVG after a byte-order mark, a declaration and white space",
       bytesOf("\xEF\xBB\xBF \n<?xml version=\"1.0\"?>\n<!-- drawn -->\n<svg>"), Format::Svg},

      {"empty", {}, Format::Unknown},
      {"B alone", {'B'}, Format::Unknown},
      {"JPEG without its second byte", {0xFF}, Format::Unknown},
      {"icon header without its directory", {0, 0, 1, 0, 1, 0}, Format::Unknown},
      {"icon directory cut short", withoutLastByte(iconHeader(1, 1, 40, 22)), Format::Unknown},
      {"icon with no images", iconHeader(1, 0, 40, 22), Format::Unknown},
      {"icon image of size 0", iconHeader(1, 1, 0, 22), Format::Unknown},
      {"icon image inside the directory", iconHeader(1, 1, 40, 21), Format::Unknown},
      {"icon image inside a longer directory", iconHeader(1, 2, 40, 22), Format::Unknown},
      {"icon type 3", iconHeader(3, 1, 40, 22), Format::Unknown},
      {"GIF88a", {'G', 'I', 'F', '8', '8', 'a'}, Format::Unknown},
      {"GIF87 cut short", {'G', 'I', 'F', '8', '7'}, Format::Unknown},
      {"PCX version 1", {0x0A, 1, 1, 8}, Format::Unknown},
      {"PCX version 6", {0x0A, 6, 1, 8}, Format::Unknown},
      {"PCX encoding 0", {0x0A, 5, 0, 8}, Format::Unknown},
      {"PNG signature with a wrong byte", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0B}, Format::Unknown},
      {"TIFF mixed byte order", {'I', 'I', 0, 0x2A}, Format::Unknown},
      {"BigTIFF mixed byte order", {'M', 'M', 0x2B, 0}, Format::Unknown},
      {"TIFF version 44", {'I', 'I', 0x2C, 0}, Format::Unknown},
      {"RIFF WAVE", bytesOf("RIFF\x10\0\0\0WAVEfmt "), Format::Unknown},
      {"MP4 video", bytesOf("\0\0\0\x18" "ftypisom\0\0\0\0isommp41"), Format::Unknown},
      {"HEIF brand past the end of the ftyp box", bytesOf("\0\0\0\x10" "ftypisom\0\0\0\0mif1"), Format::Unknown},
      {"HTML", bytesOf("<!DOCTYPE html><html><body></body></html>"), Format::Unknown},
      {"text that mentions <svg", bytesOf("notes: <svg> is a tag"), Format::Unknown},
  };
  // Each failure is labelled with its case name, and the loop carries on through the rest.
  for (const Case& c : cases) EXPECT_EQ(readers::sniff(readers::ByteView(c.bytes)), c.want) << c.name;
}

// Captureless lambdas convert to the plain function pointer Reader, so each case names the reader
// its file should reach.
TEST(ReadPicture, HandsEachFormatToItsReader) {
  using Reader = readers::Decoded (*)(readers::ByteView);
  struct Case {
    const char* file;
    Reader reader;
  };
  const Case cases[] = {
      {"bmp/rgb24-5x3.bmp", [](readers::ByteView b) { return readers::readBmp(b); }},
      {"ico/argb-16-32.ico", [](readers::ByteView b) { return readers::readIcon(b); }},
      {"pcx/pal8-6x3.pcx", [](readers::ByteView b) { return readers::readPcx(b); }},
      {"gif/c5x3-87a.gif", [](readers::ByteView b) { return readers::readGif(b); }},
      {"png/c5x3-rgba8.png", [](readers::ByteView b) { return readers::readPng(b); }},
      {"tiff/c5x3-rgb.tif", [](readers::ByteView b) { return readers::readTiff(b); }},
      {"tiff/c5x3-rgb-bigendian.tif", [](readers::ByteView b) { return readers::readTiff(b); }},
      {"tiff/c5x3-rgb-bigtiff.tif", [](readers::ByteView b) { return readers::readTiff(b); }},
      {"jpeg/h16.jpg", [](readers::ByteView b) { return readers::readJpeg(b); }},
      {"webp/c5x3-lossless-alpha.webp", [](readers::ByteView b) { return readers::readWebp(b); }},
      {"heif/h16.heic", [](readers::ByteView b) { return readers::readHeif(b); }},
      {"heif/h16-alpha.avif", [](readers::ByteView b) { return readers::readHeif(b); }},
      {"svg/halves-20x10.svg", [](readers::ByteView b) { return readers::readSvg(b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes bytes = loadFixture(c.file);
    ASSERT_FALSE(bytes.empty());
    // Both readings start from the same bytes. readPicture must choose the same reader for every
    // compared field to agree.
    const auto direct = c.reader(readers::ByteView(bytes));
    const auto routed = readers::readPicture(readers::ByteView(bytes));
    ASSERT_TRUE(direct.has_value());
    ASSERT_TRUE(routed.has_value());
    EXPECT_EQ(routed->width, direct->width);
    EXPECT_EQ(routed->height, direct->height);
    EXPECT_EQ(routed->kind, direct->kind);
    EXPECT_EQ(routed->isIcon, direct->isIcon);
    EXPECT_EQ(routed->argb, direct->argb);
  }
}

// The fixture is the classic one rewritten as BigTIFF by libtiff's tiffcp.
TEST(ReadPicture, ReadsBigTiffAsItsClassicTwin) {
  const Bytes classic = loadFixture("tiff/c5x3-rgb.tif");
  const Bytes big = loadFixture("tiff/c5x3-rgb-bigtiff.tif");
  // The BigTIFF file must sniff as TIFF, then give the same size and pixels as the classic file
  // read the usual way.
  ASSERT_EQ(readers::sniff(readers::ByteView(big)), Format::Tiff);
  const auto want = readers::readPicture(readers::ByteView(classic));
  const auto have = readers::readPicture(readers::ByteView(big));
  ASSERT_TRUE(want.has_value());
  ASSERT_TRUE(have.has_value());
  EXPECT_EQ(have->width, want->width);
  EXPECT_EQ(have->height, want->height);
  EXPECT_EQ(have->argb, want->argb);
}

TEST(ReadPicture, ReadsACursorAsAnIcon) {
  Bytes bytes = loadFixture("ico/argb-16-32.ico");
  ASSERT_GT(bytes.size(), 2u);
  // Byte 2 holds the directory type, as in iconHeader, and 2 marks a cursor; the rest of the file
  // stays as it was.
  bytes[2] = 2;
  ASSERT_EQ(readers::sniff(readers::ByteView(bytes)), Format::Cursor);
  // A cursor is routed to the icon reader. The result is flagged as an icon, and its pixels equal
  // readIcon's on the same bytes.
  const auto routed = readers::readPicture(readers::ByteView(bytes));
  ASSERT_TRUE(routed.has_value());
  EXPECT_TRUE(routed->isIcon);
  EXPECT_EQ(routed->argb, readers::readIcon(readers::ByteView(bytes))->argb);
}

TEST(ReadPicture, PassesMinSideToTheJpegReader) {
  const Bytes bytes = loadFixture("jpeg/halves-400x300.jpg");
  ASSERT_FALSE(bytes.empty());
  // With minSide 84, the 400x300 picture comes back with both sides halved, at 200x150, which
  // shows readPicture passes minSide on.
  const auto raster = readers::readPicture(readers::ByteView(bytes), 84);
  ASSERT_TRUE(raster.has_value());
  EXPECT_EQ(raster->width, 200);
  EXPECT_EQ(raster->height, 150);
}

TEST(ReadPicture, PassesMinSideToTheTiffAndGifReadersAndAnIconsPng) {
  constexpr int width = 1600, height = 1200, minSide = 84;
  // The expected size comes from reducedSize itself. The assertion below makes sure it really
  // shrinks 1600x1200 (1.92 million pixels), so the checks cannot pass with no reduction.
  const readers::ReducedSize reduced = readers::reducedSize(width, height, minSide);
  ASSERT_LT(reduced.width, width);
  // The picture is a diagonal ramp: x + y wraps through the 8-bit cast, so all three files carry
  // the same grey values.
  const auto grey = [](int x, int y) { return static_cast<std::uint8_t>(x + y); };
  test_pictures::Rgb rgb{width, height, std::vector<std::uint8_t>(3 * std::size_t{width} * height)};
  // Each RGB pixel gets the same grey in all three bytes.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) std::fill_n(rgb.bytes.begin() + 3 * (std::ptrdiff_t{y} * width + x), 3, grey(x, y));
  // The same ramp is written as a one-sample TIFF, as a GIF with greyLevels as its palette, and as
  // a PNG wrapped in an icon, so the embedded PNG must be reduced as well.
  const Bytes files[] = {
      writeTiff({.width = width, .height = height, .samples = 1}, [&](int x, int y, int) { return grey(x, y); }),
      writeGif(width, height, greyLevels(), grey),
      iconOf(test_pictures::pngFile(rgb, false)),
  };
  for (const Bytes& bytes : files) {
    const auto raster = readers::readPicture(readers::ByteView(bytes), minSide);
    ASSERT_TRUE(raster.has_value());
    EXPECT_EQ(raster->width, reduced.width);
    EXPECT_EQ(raster->height, reduced.height);
  }
}

// Each reader says why it refused a file; a few typical faults of each.
TEST(ReadPicture, ARefusalSaysWhy) {
  // edited loads a fixture and changes it in place; cut keeps all but its last `less` bytes.
  const auto edited = [](const char* fixture, const std::function<void(Bytes&)>& edit) {
    Bytes b = loadFixture(fixture);
    edit(b);
    return b;
  };
  const auto cut = [](const char* fixture, std::size_t less) {
    const Bytes b = loadFixture(fixture);
    return prefix(b, b.size() - less);
  };
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  // Each case breaks one thing: the file is cut short, a header value is changed, or the bytes
  // match no format. The empty input gets the same reason as plain text.
  const Case cases[] = {
      {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "unknown format"},
      {"nothing", {}, "unknown format"},
      {"BMP pixels cut", cut("bmp/rgb24-5x3.bmp", 4), "truncated pixel data"},
      {"BMP RLE", edited("bmp/pal8-16x16.bmp", [](Bytes& b) { put32(b, 30, 1); }), "unsupported compression"},
      {"BMP 8 bits, index past the colours",
       edited("bmp/pal8-16x16.bmp", [](Bytes& b) { put32(b, 46, 2); }), "palette index out of range"},
      {"icon image past the end",
       edited("ico/argb-16-32.ico", [](Bytes& b) { put32(b, 6 + 16 + 8, get32(b, 6 + 16 + 8) + 1); }),
       "icon image past the end of the file"},
      {"PCX without its palette", edited("pcx/pal8-6x3.pcx", [](Bytes& b) { b[b.size() - 769] = 0; }),
       "missing 256-colour palette"},
      {"GIF without its trailer", cut("gif/c5x3-87a.gif", 1), "truncated after the first image"},
      {"PNG cut", cut("png/c5x3-rgba8.png", 1), "unreadable or truncated image data"},
      {"BigTIFF version on a classic file", edited("tiff/c5x3-rgb.tif", [](Bytes& b) { b[2] = 0x2B; }),
       "first directory not inside the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = readers::readPicture(readers::ByteView(c.bytes));
    // Every case must be refused, and reason() must equal the expected text exactly.
    EXPECT_FALSE(r.has_value());
    EXPECT_EQ(r.reason(), c.reason);
  }
}

}  // namespace
