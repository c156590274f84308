// Tests of readers::readHeif against HEIC and AVIF fixtures made by heif-enc
// (tests/fixtures/make-webp-svg-heif-fixtures.sh), and hostile claims patched
// into them.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include <libheif/heif.h>

#include "reader_test_support.h"

namespace {

using namespace reader_tests;

Bytes load(const std::string& name) { return loadFixture("heif/" + name); }
readers::Decoded read(const Bytes& b, int minSide = 0) {
  return readers::readHeif(readers::ByteView(b), minSide);
}

std::uint32_t h16(int x, int y) {
  const std::uint32_t quarters[4] = {rgb(200, 30, 30), rgb(30, 200, 30), rgb(30, 30, 200), rgb(240, 240, 240)};
  return quarters[(y / 8) * 2 + x / 8];
}

// Lossy codecs blur the quarters' edges and the alpha plane alike: the test
// looks at the middle of each quarter, where both keep their values.
bool inQuarterMiddle(int x, int y) { return x % 8 >= 2 && x % 8 <= 5 && y % 8 >= 2 && y % 8 <= 5; }

TEST(HeifReader, ReadsThePrimaryImageWithAlpha) {
  struct Fixture {
    const char* file;
    bool alpha;
  };
  const Fixture fixtures[] = {
      {"h16.heic", false},
      {"h16-alpha.heic", true},
      {"h16.avif", false},
      {"h16-alpha.avif", true},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    const Bytes bytes = load(f.file);
    ASSERT_FALSE(bytes.empty());
    const Expected want = [&](int x, int y) -> std::optional<std::uint32_t> {
      if (!inQuarterMiddle(x, y)) return std::nullopt;
      return f.alpha && x >= 8 && y >= 8 ? std::nullopt : std::optional(h16(x, y));
    };
    const auto r = read(bytes);
    EXPECT_TRUE(samePicture(r, 16, 16, want, {.kind = f.alpha ? PixelKind::Alpha : PixelKind::Opaque, .tolerance = 8}));
    if (r && f.alpha) {
      EXPECT_EQ(r->pixel(12, 12) >> 24, 0u);
    }
  }
}

// 64x64 files holding a 32x32 thumbnail: taken when the caller needs no
// more than 32 pixels a side, never when it needs more.
TEST(HeifReader, TakesTheThumbnailWhenItIsLargeEnough) {
  for (const char* file : {"g64-thumbnail32.heic", "g64-thumbnail32.avif"}) {
    SCOPED_TRACE(file);
    const Bytes bytes = load(file);
    const readers::ReducedSize reduced = readers::reducedSize(64, 64, 33);
    struct Case {
      int minSide;
      int side;
    };
    for (const Case c : {Case{0, 64}, Case{16, 32}, Case{32, 32}, Case{33, reduced.width}}) {
      SCOPED_TRACE("minSide " + std::to_string(c.minSide));
      const auto r = read(bytes, c.minSide);
      ASSERT_TRUE(hasShape(r, c.side, c.side));
      // Red at the top, blue at the bottom, from either image.
      EXPECT_GT(r->pixel(c.side / 2, 0) >> 16 & 0xFF, 200u);
      EXPECT_GT(r->pixel(c.side / 2, c.side - 1) & 0xFF, 200u);
    }
  }
}

// A 16x8 picture, red left half, blue right half, written by libheif with
// an irot property that turns it a quarter clockwise, and an EXIF block that
// says the same (orientation 6), as phones write them.
Bytes turnedHeic() {
  const auto check = [](heif_error e) {
    if (e.code != heif_error_Ok) throw std::runtime_error(std::string("libheif: ") + e.message);
  };
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  heif_encoding_options* options = heif_encoding_options_alloc();
  heif_image_handle* handle = nullptr;
  Bytes file;
  check(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder));
  check(heif_encoder_set_lossy_quality(encoder, 90));
  check(heif_image_create(16, 8, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image));
  check(heif_image_add_plane(image, heif_channel_interleaved, 16, 8, 8));
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* p = plane + y * stride + x * 3;
      p[0] = x < 8 ? 255 : 0;
      p[1] = 0;
      p[2] = x < 8 ? 0 : 255;
    }
  options->image_orientation = heif_orientation_rotate_90_cw;
  check(heif_context_encode_image(context, image, encoder, options, &handle));
  const Bytes exif{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
  check(heif_context_add_exif_metadata(context, handle, exif.data(), static_cast<int>(exif.size())));
  heif_writer writer{1, [](heif_context*, const void* data, std::size_t size, void* out) {
                       const auto* bytes = static_cast<const std::uint8_t*>(data);
                       static_cast<Bytes*>(out)->insert(static_cast<Bytes*>(out)->end(), bytes, bytes + size);
                       return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                     }};
  check(heif_context_write(context, &writer, &file));
  heif_image_handle_release(handle);
  heif_encoding_options_free(options);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(context);
  return file;
}

// Turned once, by the file's own property: the EXIF orientation says the
// same turn again and is not applied on top.
TEST(HeifReader, TurnsPicturesAsTheFileSaysOnce) {
  const auto r = read(turnedHeic());
  ASSERT_TRUE(hasShape(r, 8, 16));
  const Tolerance tolerance(16);
  EXPECT_TRUE(tolerance.allows(r->pixel(4, 3), rgb(255, 0, 0))) << hex(r->pixel(4, 3)) << ": the top is not red";
  EXPECT_TRUE(tolerance.allows(r->pixel(4, 12), rgb(0, 0, 255))) << hex(r->pixel(4, 12)) << ": the bottom is not blue";
}

// Every image's size as its ispe property gives it, written over (heif-enc
// codes a 16x16 picture as a larger hidden image cropped to 16x16).
Bytes claiming(const char* file, std::uint32_t width, std::uint32_t height) {
  Bytes b = load(file);
  const std::string ispe = "ispe";
  int found = 0;
  for (auto at = std::search(b.begin(), b.end(), ispe.begin(), ispe.end()); at != b.end();
       at = std::search(at + 4, b.end(), ispe.begin(), ispe.end()), ++found) {
    const std::size_t sizeAt = static_cast<std::size_t>(at - b.begin()) + 4 + 4;  // type, version and flags
    for (int i = 0; i < 4; ++i) {
      b.at(sizeAt + i) = static_cast<std::uint8_t>(width >> (24 - 8 * i));
      b.at(sizeAt + 4 + i) = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
  }
  if (found == 0) throw std::runtime_error(std::string(file) + " has no ispe property");
  return b;
}

TEST(HeifReader, RefusesHostileClaimsAndTruncatedFiles) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string want;
  };
  const Case cases[] = {
      {"HEIC of 16384x16384", claiming("h16.heic", 16384, 16384), "refused (picture size out of range)"},
      {"AVIF of 100000x16", claiming("h16.avif", 100000, 16), "refused (unreadable file: Memory allocation error: Security limit exceeded"},
      {"HEIC of 4096x4096 that the data cannot fill", claiming("h16.heic", 4096, 4096),
       "refused (decoded size differs from the header)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(readers::sniff(readers::ByteView(c.bytes)), readers::Format::Heif);
    // libheif's own message follows the reason's first words.
    const std::string have = describe(read(c.bytes, 168));
    EXPECT_EQ(have.substr(0, c.want.size()), c.want) << have;
  }
  for (const char* file : {"h16-alpha.heic", "h16-alpha.avif"})
    expectEveryPrefixRefused(load(file), file, [](const Bytes& b) { return read(b); });
}

}  // namespace
