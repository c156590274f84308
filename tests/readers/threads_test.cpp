// The readers that split a picture between two threads give the same
// result, bit for bit, as on one: every fixture, and pictures above a
// megapixel in each layout they split, read whole and reduced.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "reader_test_support.h"
#include "tests/support/picture_files.h"
#include "readers/parallel.h"
#include "written_pictures.h"

namespace {

using namespace reader_tests;

// Forces the reader to `threads` for one read and then sets the count back to 0, so no later read
// in the process stays pinned to this count; minSide is passed through to readPicture unchanged.
readers::Decoded readOn(int threads, const Bytes& file, int minSide) {
  readers::forceThreads(threads);
  auto raster = readers::readPicture(file, minSide);
  readers::forceThreads(0);
  return raster;
}

// Two refusals count as a match and a single refusal is a failure. Otherwise the shapes as
// describe gives them must agree, and then every ARGB value in index order.
testing::AssertionResult sameOnOneAndTwoThreads(const Bytes& file, int minSide) {
  const auto one = readOn(1, file, minSide);
  const auto two = readOn(2, file, minSide);
  // A refusal's reason may differ: the half that fails first stops the other.
  if (!one || !two) {
    if (!one && !two) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "one thread: " << describe(one) << " " << one.reason()
                                       << ", two: " << describe(two) << " " << two.reason();
  }
  if (describe(one) != describe(two))
    return testing::AssertionFailure() << "one thread: " << describe(one) << ", two: " << describe(two);
  // The first differing index is reported as a pixel position. With width 1531, k = 3063 gives
  // 3063 % 1531 = 1 and 3063 / 1531 = 2, that is pixel (1, 2).
  for (std::size_t k = 0; k < one->argb.size(); ++k)
    if (one->argb[k] != two->argb[k])
      return testing::AssertionFailure() << "pixel (" << k % one->width << ", " << k / one->width
                                         << "): one thread " << hex(one->argb[k]) << ", two " << hex(two->argb[k]);
  return testing::AssertionSuccess();
}

// Walks each subfolder of the fixtures directory and names each file in it "folder/file", the form
// loadFixture takes. Each file is compared at minSide 0 and 8.
TEST(TwoThreads, EveryFixtureReadsAsOnOne) {
  int files = 0;
  for (const auto& folder : std::filesystem::directory_iterator(QUORVEL_FIXTURES))
    if (folder.is_directory())
      for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = folder.path().filename().string() + "/" + entry.path().filename().string();
        const Bytes file = loadFixture(name);
        ++files;
        for (const int minSide : {0, 8}) EXPECT_TRUE(sameOnOneAndTwoThreads(file, minSide)) << name << " at " << minSide;
      }
  // The count makes a missing or empty fixture tree fail instead of passing with nothing compared.
  EXPECT_GT(files, 0) << "no fixtures under " << QUORVEL_FIXTURES;
}

// Odd sides, so the halves meet inside a reduced row, and noise, so a pixel
// put twice or dropped shows.
constexpr int largeWidth = 1531;
constexpr int largeHeight = 1043;

// Adds a gradient (x + 2y + 50c) / 12 to a hash term h & 31 in 0..31, so neighbouring samples
// differ unpredictably. At (0, 0, 0) the hash is 0 and the sample is 0.
std::uint8_t sampleAt(int x, int y, int c) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                    static_cast<std::uint32_t>(c) * 83492791u;
  h ^= h >> 13;
  return static_cast<std::uint8_t>((x + 2 * y + 50 * c) / 12 + (h & 31));
}

// Builds the packed RGB picture once, on the first call, as a function-local static shared by the
// BMP and PNG cases. It is row-major, three bytes per pixel in channel order c = 0, 1, 2.
const test_pictures::Rgb& largePicture() {
  static const test_pictures::Rgb picture = [] {
    test_pictures::Rgb p{largeWidth, largeHeight, {}};
    p.bytes.reserve(3 * std::size_t{largeWidth} * largeHeight);
    for (int y = 0; y < largeHeight; ++y)
      for (int x = 0; x < largeWidth; ++x)
        for (int c = 0; c < 3; ++c) p.bytes.push_back(sampleAt(x, y, c));
    return p;
  }();
  return picture;
}

// The caller's layout sets compression, strips, tiles, planar and orientation. Width and height
// are overwritten here, so every TIFF case is 1531 x 1043 and draws its three channels from
// sampleAt.
Bytes largeTiff(TiffLayout layout) {
  layout.width = largeWidth;
  layout.height = largeHeight;
  return writeTiff(layout, sampleAt);
}

Bytes largeGif() {
  // Each GIF pixel's value is channel 1 of sampleAt, written with the greyLevels palette.
  return writeGif(largeWidth, largeHeight, greyLevels(), [](int x, int y) { return sampleAt(x, y, 1); });
}

struct LargeCase {
  const char* name;
  // Called only inside the test, so a case's file is built when its loop reaches it.
  std::function<Bytes()> write;
};

const LargeCase kLargeCases[] = {
    {"BMP 24-bit", [] { return test_pictures::bmpFile(largePicture(), 24); }},
    {"BMP 4-bit", [] { return test_pictures::bmpFile(largePicture(), 4); }},
    {"PNG", [] { return test_pictures::pngFile(largePicture(), false); }},
    {"PNG interlaced", [] { return test_pictures::pngFile(largePicture(), true); }},
    {"GIF", largeGif},
    {"TIFF LZW, strips of 7 rows", [] { return largeTiff({.compression = COMPRESSION_LZW, .rowsPerStrip = 7}); }},
    {"TIFF one strip", [] { return largeTiff({}); }},
    {"TIFF Deflate, 64-pixel tiles", [] { return largeTiff({.compression = COMPRESSION_ADOBE_DEFLATE, .tileSide = 64}); }},
    {"TIFF planar strips of 16 rows", [] { return largeTiff({.rowsPerStrip = 16, .planar = true}); }},
    {"TIFF upside down and mirrored", [] {
       return largeTiff({.compression = COMPRESSION_PACKBITS, .rowsPerStrip = 5, .orientation = ORIENTATION_BOTRIGHT});
     }},
    {"TIFF turned, tiled", [] {
       return largeTiff({.tileSide = 32, .orientation = ORIENTATION_RIGHTTOP});
     }},
};

// Counts the entries under /proc/self/task, one for each thread of the process, which makes this
// check Linux-only.
std::ptrdiff_t threadsOfThisProcess() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return std::distance(begin(tasks), end(tasks));
}

// Overwrites the bytes between the two fractions of the file's length. A 1,000,000-byte file with
// 0.75 and 0.76 has bytes 750000 to 759999 set.
Bytes withBytesSet(Bytes file, double from, double to, std::uint8_t value) {
  std::fill(file.begin() + static_cast<std::ptrdiff_t>(from * static_cast<double>(file.size())),
            file.begin() + static_cast<std::ptrdiff_t>(to * static_cast<double>(file.size())), value);
  return file;
}

Bytes cutTo(Bytes file, double part) {
  // Keeps the first `part` of the file; the length is truncated toward zero.
  file.resize(static_cast<std::size_t>(part * static_cast<double>(file.size())));
  return file;
}

// A BMP whose colours-used field says fewer colours than its pixels index.
Bytes fewerColours(Bytes bmp, std::uint32_t colours) {
  put32(bmp, 46, colours);
  return bmp;
}

// Each damaged file must be refused on one thread and on two, at minSide 168. After every read the
// thread count must be back to its value before the loop, so a failing half leaves no thread
// running.
TEST(TwoThreads, DamagedLargePicturesAreRefusedWithNoThreadLeft) {
  const Bytes png = test_pictures::pngFile(largePicture(), false);
  const Bytes tiff = largeTiff({.compression = COMPRESSION_LZW, .rowsPerStrip = 7});
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      // Damage in the lower half, which the worker decodes.
      {"PNG with a damaged chunk", withBytesSet(png, 0.75, 0.76, 0x55)},
      {"PNG cut short", cutTo(png, 0.8)},
      {"TIFF with damaged strips", withBytesSet(tiff, 0.75, 0.76, 0xFF)},
      {"GIF cut short", cutTo(largeGif(), 0.8)},
      {"BMP with indices past its palette", fewerColours(test_pictures::bmpFile(largePicture(), 4), 8)},
  };
  // Taken once before the first read, so every later count is checked against the same baseline.
  const std::ptrdiff_t before = threadsOfThisProcess();
  for (const auto& c : cases) {
    for (const int threads : {1, 2}) {
      const readers::Decoded r = readOn(threads, c.file, 168);
      EXPECT_FALSE(r) << c.name << " on " << threads << " threads: have " << describe(r);
      EXPECT_EQ(threadsOfThisProcess(), before) << c.name << " on " << threads << " threads";
    }
  }
}

// Every large case is compared whole (minSide 0) and reduced toward 168, on one thread against
// two.
TEST(TwoThreads, LargePicturesReadAsOnOne) {
  for (const LargeCase& c : kLargeCases) {
    const Bytes file = c.write();
    for (const int minSide : {0, 168}) EXPECT_TRUE(sameOnOneAndTwoThreads(file, minSide)) << c.name << " at " << minSide;
  }
}

}  // namespace
