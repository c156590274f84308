// The EXIF orientation of a PNG's eXIf chunk, tested on a fixture
// (tests/fixtures/make-gif-jpeg-png-tiff-fixtures.sh) with the chunk inserted.

#include <gtest/gtest.h>

#include <string>

#include <zlib.h>

#include "reader_test_support.h"

namespace {

using namespace reader_tests;

const std::uint32_t kColours5x3[3][5] = {
    {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 0), rgb(0, 255, 255)},
    {rgb(255, 0, 255), rgb(255, 255, 255), rgb(0, 0, 0), rgb(128, 64, 32), rgb(32, 64, 128)},
    {rgb(200, 100, 50), rgb(50, 100, 200), rgb(10, 20, 30), rgb(250, 240, 230), rgb(1, 2, 3)},
};
std::uint32_t c5x3(int x, int y) { return kColours5x3[y][x]; }

// A little-endian EXIF block: TIFF header, one directory of one entry,
// Orientation (0x0112), SHORT, count 1.
Bytes exifBlock(std::uint16_t orientation) {
  return {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
          static_cast<std::uint8_t>(orientation), 0, 0, 0, 0, 0, 0, 0};
}

// The PNG with an eXIf chunk before the chunk that starts at `before`.
Bytes withExif(const Bytes& png, const Bytes& exif, const std::string& before) {
  const auto at = std::search(png.begin(), png.end(), before.begin(), before.end());
  if (at == png.end()) throw std::runtime_error("no " + before + " chunk");
  Bytes chunk(4);
  const auto length = static_cast<std::uint32_t>(exif.size());
  for (int i = 0; i < 4; ++i) chunk[i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  const std::string type = "eXIf";
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), exif.begin(), exif.end());
  const auto crc = static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<std::uint8_t>(crc >> (24 - 8 * i)));
  Bytes out(png.begin(), at - 4);  // the chunk's length field comes first
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), at - 4, png.end());
  return out;
}

TEST(PngExif, TurnsPicturesAsTheirExifSays) {
  const Bytes png = loadFixture("png/c5x3-rgb8.png");
  ASSERT_FALSE(png.empty());
  struct Case {
    const char* name;
    Bytes bytes;
    int width, height;
    Expected want;
  };
  const Case cases[] = {
      {"orientation 6", withExif(png, exifBlock(6), "IDAT"), 3, 5, [](int x, int y) { return c5x3(y, 2 - x); }},
      {"orientation 3", withExif(png, exifBlock(3), "IDAT"), 5, 3, [](int x, int y) { return c5x3(4 - x, 2 - y); }},
      // Only a chunk before the image data counts: a decoder that shows rows
      // as they arrive cannot turn them afterwards.
      {"orientation 6 after the image data", withExif(png, exifBlock(6), "IEND"), 5, 3, c5x3},
      {"a damaged block", withExif(png, Bytes{'I', 'I', 42, 0, 200}, "IDAT"), 5, 3, c5x3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(samePicture(readers::readPng(readers::ByteView(c.bytes)), c.width, c.height, c.want));
  }
}

}  // namespace
