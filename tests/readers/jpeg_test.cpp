// Tests of readers::readJpeg against fixtures made by cjpeg and ImageMagick
// (tests/fixtures/make-gif-jpeg-png-tiff-fixtures.sh), and hostile variants
// edited from them byte by byte. JPEG is lossy: colours are compared within a
// tolerance, alpha exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "reader_test_support.h"

namespace {

using namespace reader_tests;

Bytes load(const std::string& name) { return loadFixture("jpeg/" + name); }
readers::Decoded read(const Bytes& b, int minSide = 0) {
  return readers::readJpeg(readers::ByteView(b), minSide);
}

// Lossy: colours within a few levels, alpha exact.
const Traits kLossy = {.tolerance = 6};

std::uint32_t grey(unsigned v) { return rgb(v, v, v); }

// Four flat 8x8 quarters.
std::uint32_t h16(int x, int y) {
  static const std::uint32_t quarters[4] = {rgb(200, 30, 30), rgb(30, 200, 30), rgb(30, 30, 200), rgb(240, 240, 240)};
  return quarters[(y / 8) * 2 + x / 8];
}
std::uint32_t k16(int x, int y) { return grey(40 + 60 * ((y / 8) * 2 + x / 8)); }

// Left half red, right half blue, at any scale; the blurred middle is not checked.
Expected halves(int width) {
  return [width](int x, int) -> std::optional<std::uint32_t> {
    if (x < width / 2 - width / 20) return rgb(200, 30, 30);
    if (x >= width / 2 + width / 20) return rgb(30, 30, 200);
    return std::nullopt;
  };
}

Bytes withEndMarker(Bytes b) {
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

// Where the last start-of-scan marker is: entropy-coded data never holds FF DA.
std::size_t lastScan(const Bytes& b) {
  for (std::size_t i = b.size() - 2; i > 0; --i)
    if (b[i] == 0xFF && b[i + 1] == 0xDA) return i;
  return 0;
}

// The file with its last scan repeated `copies` more times before the end marker.
Bytes withRepeatedLastScan(const Bytes& b, int copies) {
  const std::size_t scan = lastScan(b);
  const std::size_t end = b.size() - 2;  // FF D9
  Bytes out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(end));
  for (int i = 0; i < copies; ++i)
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(scan), b.begin() + static_cast<std::ptrdiff_t>(end));
  return withEndMarker(out);
}

struct Fixture {
  const char* file;
  int width, height;
  Expected want;
};
const Fixture kFixtures[] = {
    {"h16.jpg", 16, 16, h16},
    {"h16-progressive.jpg", 16, 16, h16},
    {"h16-arithmetic.jpg", 16, 16, h16},
    {"h16-rgb.jpg", 16, 16, h16},
    {"k16-grey.jpg", 16, 16, k16},
    {"halves-400x300.jpg", 400, 300, halves(400)},
};

TEST(JpegReader, ReadsFixtures) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.file);
    const Bytes bytes = load(f.file);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(samePicture(read(bytes), f.width, f.height, f.want, kLossy));
  }
}

TEST(JpegReader, ScalesDownAsFarAsMinSideAllows) {
  // 400x300 at 1/8 is 50x38 (sides round up), at 1/4 100x75, at 1/2 200x150.
  struct Case {
    int minSide, width, height;
  };
  const Case cases[] = {
      {0, 400, 300},   {1, 50, 38},     {38, 50, 38},    {39, 100, 75},   {75, 100, 75},
      {76, 200, 150},  {84, 200, 150},  {150, 200, 150}, {151, 400, 300}, {1000, 400, 300},
  };
  const Bytes bytes = load("halves-400x300.jpg");
  ASSERT_FALSE(bytes.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE("minSide " + std::to_string(c.minSide));
    EXPECT_TRUE(samePicture(read(bytes, c.minSide), c.width, c.height, halves(c.width), kLossy));
  }
}

TEST(JpegReader, LimitsTheDecodedSize) {
  const Bytes bytes = load("grey-16392x8.jpg");
  ASSERT_FALSE(bytes.empty());
  EXPECT_FALSE(read(bytes).has_value());
  EXPECT_TRUE(samePicture(read(bytes, 1), 2049, 1, [](int, int) { return grey(90); }, kLossy));
}

TEST(JpegReader, RefusesUnsupportedAndDamagedFiles) {
  const Bytes baseline = load("h16.jpg");
  const Bytes progressive = load("h16-progressive.jpg");
  ASSERT_FALSE(baseline.empty());
  ASSERT_FALSE(progressive.empty());
  ASSERT_NE(lastScan(progressive), 0u);

  Bytes twelveBit = baseline;
  const std::uint8_t baselineFrame[] = {0xFF, 0xC0};
  const auto frame =
      std::search(twelveBit.begin(), twelveBit.end(), std::begin(baselineFrame), std::end(baselineFrame));
  ASSERT_NE(frame, twelveBit.end());
  frame[4] = 12;  // sample precision
  const std::size_t midScan = (lastScan(baseline) + baseline.size()) / 2;

  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"CMYK", load("h16-cmyk.jpg"), "unsupported colour space"},
      {"12-bit samples", twelveBit, "Unsupported JPEG data precision 12"},
      {"cut in the middle of the scan", prefix(baseline, midScan), "Premature end of JPEG file"},
      {"scan stopped short by an end marker", withEndMarker(prefix(baseline, midScan)),
       "Corrupt JPEG data: premature end of data segment"},
      {"end marker missing", prefix(baseline, baseline.size() - 2), "Premature end of JPEG file"},
      {"1000 repeated scans", withRepeatedLastScan(progressive, 1000), "more than 200 scans"},
      {"empty", {}, "Empty input file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = read(c.bytes);
    EXPECT_FALSE(r.has_value());
    EXPECT_EQ(r.reason(), c.reason);
  }
}

TEST(JpegReader, AllowsAFewHundredScans) {
  // The same repetition that is refused at a thousand copies decodes when
  // the total stays under the limit, so the limit is what refuses it.
  const Bytes progressive = load("h16-progressive.jpg");
  ASSERT_FALSE(progressive.empty());
  EXPECT_TRUE(samePicture(read(withRepeatedLastScan(progressive, 150)), 16, 16, h16, kLossy));
}

// An APP1 segment holding EXIF with the Orientation tag, after a Make tag so
// the tag is looked for and not just taken first, in either byte order.
Bytes exifSegment(std::uint16_t orientation, bool bigEndian) {
  Bytes tiff = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0};  // header, then a directory of two entries
  tiff[0] = tiff[1] = bigEndian ? 'M' : 'I';
  const auto put = [&](std::size_t at, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i)
      tiff[at + static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(v >> (8 * (bigEndian ? width - 1 - i : i)));
  };
  tiff.resize(8 + 2 + 2 * 12 + 4 + 8, 0);
  put(2, 42, 2);
  put(4, 8, 4);
  put(8, 2, 2);
  put(10, 0x010F, 2);  // Make, ASCII, 8 bytes after the directory
  put(12, 2, 2);
  put(14, 8, 4);
  put(18, 8 + 2 + 24 + 4, 4);
  put(22, 0x0112, 2);  // Orientation, one SHORT
  put(24, 3, 2);
  put(26, 1, 4);
  put(30, orientation, 2);
  std::ranges::copy(std::string("Camera\0\0"), tiff.begin() + 8 + 2 + 24 + 4);
  Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  segment[2] = static_cast<std::uint8_t>((segment.size() - 2) >> 8);
  segment[3] = static_cast<std::uint8_t>(segment.size() - 2);
  return segment;
}

Bytes withExif(Bytes jpeg, std::uint16_t orientation, bool bigEndian) {
  const Bytes segment = exifSegment(orientation, bigEndian);
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());  // right after the start marker
  return jpeg;
}

TEST(JpegReader, TurnsThePictureUprightByItsExifOrientation) {
  // h16's quarters as stored: red green / blue white. Each row of the table
  // is the upright picture's quarters, top-left, top-right, bottom-left,
  // bottom-right.
  const std::uint32_t r = h16(0, 0), g = h16(8, 0), b = h16(0, 8), w = h16(8, 8);
  const std::uint32_t upright[9][4] = {
      {r, g, b, w},  // no EXIF orientation, or 1
      {r, g, b, w}, {g, r, w, b}, {w, b, g, r}, {b, w, r, g},
      {r, b, g, w}, {b, r, w, g}, {w, g, b, r}, {g, w, r, b},
  };
  const Bytes stored = load("h16.jpg");
  ASSERT_FALSE(stored.empty());
  for (std::uint16_t o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    const auto quarters = upright[o];
    const Expected want = [&](int x, int y) { return std::optional(quarters[(y / 8) * 2 + x / 8]); };
    EXPECT_TRUE(samePicture(read(withExif(stored, o, o % 2 == 0)), 16, 16, want, kLossy));
  }
  // The fixture of a camera turned a quarter round (ImageMagick reads its
  // orientation as RightTop).
  EXPECT_TRUE(samePicture(read(load("h16-exif6.jpg")), 16, 16,
                          [&](int x, int y) { return std::optional(upright[6][(y / 8) * 2 + x / 8]); }, kLossy));
  // Turned a quarter round, the sides swap: the left half, red, is on top.
  const Bytes halves = withExif(load("halves-400x300.jpg"), 6, true);
  EXPECT_TRUE(samePicture(read(halves), 300, 400, [](int, int y) -> std::optional<std::uint32_t> {
    if (y < 180) return rgb(200, 30, 30);
    if (y >= 220) return rgb(30, 30, 200);
    return std::nullopt;
  }, kLossy));
  // And at a reduced scale: 400x300 at 1/2 is 200x150, upright 150x200.
  const auto reduced = read(halves, 76);
  EXPECT_TRUE(hasShape(reduced, 150, 200));
}

TEST(JpegReader, DamagedOrUnknownOrientationLeavesThePictureAsStored) {
  const Bytes stored = load("h16.jpg");
  ASSERT_FALSE(stored.empty());
  Bytes longValue = withExif(stored, 6, false);
  longValue[2 + 10 + 24] = 4;  // the Orientation entry's type: LONG
  Bytes cut = withExif(stored, 6, false);
  cut[2 + 10 + 18] = 0xF0;  // the Make string's offset, far past the segment: harmless
  cut[2 + 10 + 4] = 0xFF;   // the directory's offset, past the segment
  const Bytes cases[] = {withExif(stored, 0, false), withExif(stored, 9, true), longValue, cut};
  for (const Bytes& bytes : cases) EXPECT_TRUE(samePicture(read(bytes), 16, 16, h16, kLossy));
}

TEST(JpegReader, RefusesEveryTruncation) {
  for (const Fixture& f : kFixtures)
    expectEveryPrefixRefused(load(f.file), f.file, [](const Bytes& b) { return read(b); });
}

}  // namespace
