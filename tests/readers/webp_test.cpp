// Tests of readers::readWebp against libwebp-made fixtures
// (tests/fixtures/make-webp-svg-heif-fixtures.sh), a large picture encoded
// here, and hostile claims patched into the fixtures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <webp/encode.h>

#include "reader_test_support.h"

namespace {

using namespace reader_tests;

Bytes load(const std::string& name) { return loadFixture("webp/" + name); }
readers::Decoded read(const Bytes& b, int minSide = 0) {
  return readers::readWebp(readers::ByteView(b), minSide);
}

const std::uint32_t kColours5x3[3][5] = {
    {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 0), rgb(0, 255, 255)},
    {rgb(255, 0, 255), rgb(255, 255, 255), rgb(0, 0, 0), rgb(128, 64, 32), rgb(32, 64, 128)},
    {rgb(200, 100, 50), rgb(50, 100, 200), rgb(10, 20, 30), rgb(250, 240, 230), rgb(1, 2, 3)},
};
const unsigned kAlpha5x3[3][5] = {{255, 255, 255, 255, 255}, {192, 128, 64, 32, 16}, {255, 200, 100, 50, 1}};

std::uint32_t c5x3(int x, int y) { return kColours5x3[y][x]; }
std::uint32_t c5x3Alpha(int x, int y) { return (c5x3(x, y) & 0xFFFFFF) | kAlpha5x3[y][x] << 24; }
std::uint32_t h16(int x, int y) {
  const std::uint32_t quarters[4] = {rgb(200, 30, 30), rgb(30, 200, 30), rgb(30, 30, 200), rgb(240, 240, 240)};
  return quarters[(y / 8) * 2 + x / 8];
}
// Lossy WebP halves the colour resolution and blurs the quarters' edges:
// only the middle of each quarter keeps its colour, within a few levels;
// the quarters differ by far more.
std::optional<std::uint32_t> h16Lossy(int x, int y) {
  if (x % 8 < 2 || x % 8 > 5 || y % 8 < 2 || y % 8 > 5) return std::nullopt;
  return h16(x, y);
}
// h16's bottom-right quarter is transparent, whatever colour it keeps.
std::optional<std::uint32_t> h16LossyHole(int x, int y) {
  if (x >= 8 && y >= 8) return std::nullopt;
  return h16Lossy(x, y);
}
// The first frame, c5x3, at (4, 2) of a 16x16 canvas that is transparent
// elsewhere.
std::uint32_t c5x3At4And2(int x, int y) {
  return x >= 4 && x < 9 && y >= 2 && y < 5 ? c5x3(x - 4, y - 2) : 0;
}

TEST(WebpReader, ReadsStillPicturesAndFirstFrames) {
  struct Fixture {
    const char* file;
    int width, height;
    PixelKind kind;
    Expected want;
    int tolerance;
  };
  const Fixture fixtures[] = {
      {"c5x3-lossless.webp", 5, 3, PixelKind::Opaque, c5x3, 0},
      {"c5x3-lossless-alpha.webp", 5, 3, PixelKind::Alpha, c5x3Alpha, 0},
      {"h16-lossy.webp", 16, 16, PixelKind::Opaque, h16Lossy, 24},
      {"h16-lossy-alpha.webp", 16, 16, PixelKind::Alpha, h16LossyHole, 24},
      {"h16-animation.webp", 16, 16, PixelKind::Opaque, h16, 0},
      {"c5x3-at-4-2-animation.webp", 16, 16, PixelKind::Alpha, c5x3At4And2, 0},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    const Bytes bytes = load(f.file);
    ASSERT_FALSE(bytes.empty());
    const auto r = read(bytes);
    EXPECT_TRUE(samePicture(r, f.width, f.height, f.want, {.kind = f.kind, .tolerance = f.tolerance}));
    if (r && f.file == std::string("h16-lossy-alpha.webp")) {
      EXPECT_EQ(r->pixel(12, 12) >> 24, 0u);
    }
  }
}

// Orientation 6 in the EXIF chunk: the 5x3 picture turned a quarter
// clockwise, 3x5, its first stored row down the right side.
TEST(WebpReader, TurnsPicturesAsTheirExifSays) {
  const auto r = read(load("c5x3-exif6.webp"));
  EXPECT_TRUE(samePicture(r, 3, 5, [](int x, int y) { return c5x3(y, 2 - x); }));
}

// 1200x900, red left half, blue right half, lossless: reduced while decoded to
// the size every reader reduces to, with the halves kept apart.
TEST(WebpReader, ReducesALargePictureWhileDecoding) {
  constexpr int width = 1200;
  constexpr int height = 900;
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = x < width / 2 ? 0 : 255;
      p[2] = x < width / 2 ? 255 : 0;
      p[3] = 255;
    }
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessBGRA(bgra.data(), width, height, width * 4, &encoded);
  ASSERT_GT(size, 0u) << "libwebp did not encode the test picture";
  const Bytes bytes(encoded, encoded + size);
  WebPFree(encoded);

  const readers::ReducedSize want = readers::reducedSize(width, height, 64);
  ASSERT_LT(want.width, width);
  const auto r = read(bytes, 64);
  ASSERT_TRUE(hasShape(r, want.width, want.height));
  EXPECT_EQ(hex(r->pixel(0, 0)), hex(rgb(255, 0, 0)));
  EXPECT_EQ(hex(r->pixel(want.width - 1, want.height - 1)), hex(rgb(0, 0, 255)));
}

// The reader refuses a frame its bitstream is too short to fill; the
// pictures libwebp packs tightest, a photo's size in one colour, are long
// enough.
TEST(WebpReader, ReadsTheFlattestPicturesLibwebpWrites) {
  constexpr int width = 6000;
  constexpr int height = 4000;
  constexpr std::uint32_t colour = rgb(200, 30, 60);
  const std::vector<std::uint32_t> flat(static_cast<std::size_t>(width) * height, colour);
  const auto* bgra = reinterpret_cast<const std::uint8_t*>(flat.data());  // 0xAARRGGBB as little-endian bytes
  for (const bool lossless : {true, false}) {
    SCOPED_TRACE(lossless ? "lossless" : "lossy");
    std::uint8_t* encoded = nullptr;
    const std::size_t size = lossless ? WebPEncodeLosslessBGRA(bgra, width, height, width * 4, &encoded)
                                      : WebPEncodeBGRA(bgra, width, height, width * 4, 75, &encoded);
    ASSERT_GT(size, 0u) << "libwebp did not encode the test picture";
    const Bytes bytes(encoded, encoded + size);
    WebPFree(encoded);
    const readers::ReducedSize want = readers::reducedSize(width, height, 168);
    const auto r = read(bytes, 168);
    ASSERT_TRUE(hasShape(r, want.width, want.height)) << size << " bytes";
    // Lossy colour goes through YUV and back: a level off.
    EXPECT_TRUE(Tolerance(1).allows(r->pixel(want.width / 2, want.height / 2), colour))
        << hex(r->pixel(want.width / 2, want.height / 2));
  }
}

TEST(WebpReader, RefusesEveryTruncatedFile) {
  for (const char* file : {"c5x3-lossless-alpha.webp", "h16-lossy-alpha.webp", "c5x3-at-4-2-animation.webp"})
    expectEveryPrefixRefused(load(file), file, [](const Bytes& b) { return read(b); });
}

// Sizes written over the headers of valid files.
TEST(WebpReader, RefusesHostileClaims) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string want;
  };
  const Case cases[] = {
      {"16384x16384 in 114 bytes", webpLosslessClaiming(16384, 16384), "refused (picture size out of range)"},
      {"16384x4096 that the data cannot fill", webpLosslessClaiming(16384, 4096), "refused (too little image data for the picture)"},
      {"canvas of 16777216x16", webpCanvasClaiming(16777216, 16), "refused (picture size out of range)"},
      {"canvas smaller than its first frame", webpCanvasClaiming(4, 4), "refused (not a whole WebP file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(readers::sniff(readers::ByteView(c.bytes)), readers::Format::Webp);
    EXPECT_EQ(describe(read(c.bytes, 168)), c.want);
  }
}

}  // namespace
