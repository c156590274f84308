// Tests of readers::readSvg and readers::renderSvg against hand-written
// documents (tests/fixtures/make-webp-svg-heif-fixtures.sh) and hostile ones
// written here: references to other files and to the network, huge claims,
// endless work.

#include <gtest/gtest.h>

#include <string>

#include "reader_test_support.h"

namespace {

using namespace reader_tests;

Bytes load(const std::string& name) { return loadFixture("svg/" + name); }
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
readers::Decoded read(const Bytes& b, int minSide = 0) {
  return readers::readSvg(readers::ByteView(b), minSide);
}

std::uint32_t halves(int x, int width) { return x < width / 2 ? rgb(255, 0, 0) : rgb(0, 0, 255); }

TEST(SvgReader, DrawsDocumentsAtTheirOwnSize) {
  struct Fixture {
    const char* file;
    int width, height;
    PixelKind kind;
    Expected want;
  };
  const Fixture fixtures[] = {
      {"halves-20x10.svg", 20, 10, PixelKind::Opaque, [](int x, int) { return halves(x, 20); }},
      // Only a viewBox: its size, and nothing drawn right of x = 20.
      {"viewbox-30x15.svg", 30, 15, PixelKind::Alpha,
       [](int x, int) { return x < 20 ? rgb(0, 255, 0) : 0u; }},
      // Half-opaque white: straight alpha, so the colour stays white.
      {"alpha-8x8.svg", 8, 8, PixelKind::Alpha, [](int x, int) { return x < 4 ? 0x80FFFFFFu : 0u; }},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    const Bytes bytes = load(f.file);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(samePicture(read(bytes), f.width, f.height, f.want, {.kind = f.kind}));
  }
}

// Drawn afresh at the size asked for, squeezed to its proportions like any
// picture: every pixel is one of the two colours, none a blend of both.
TEST(SvgReader, RendersAtAnySizeSqueezed) {
  const Bytes bytes = load("halves-20x10.svg");
  for (const auto& [width, height] : {std::pair{4, 4}, std::pair{32, 32}, std::pair{2, 16}, std::pair{40, 2}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    EXPECT_TRUE(samePicture(readers::renderSvg(readers::ByteView(bytes), width, height), width, height,
                            [width](int x, int) { return halves(x, width); }));
  }
  EXPECT_FALSE(readers::renderSvg(readers::ByteView(bytes), 0, 16));
  EXPECT_FALSE(readers::renderSvg(readers::ByteView(bytes), 16385, 1));
}

// Drawn with its shorter side at minSide, never larger than its own size.
TEST(SvgReader, DrawsNoLargerThanMinSide) {
  struct Case {
    const char* file;
    int minSide, width, height;
  };
  for (const Case& c : {Case{"circle-64.svg", 16, 16, 16}, Case{"halves-20x10.svg", 5, 10, 5},
                        Case{"halves-20x10.svg", 10, 20, 10}, Case{"halves-20x10.svg", 168, 20, 10}}) {
    SCOPED_TRACE(std::string(c.file) + " at minSide " + std::to_string(c.minSide));
    const auto r = read(load(c.file), c.minSide);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->height, c.height);
  }
}

// Each reference covers its own 10x10 square of a 40x10 document. The data:
// image inside the document is drawn, which shows images are drawn at all;
// a file named by an absolute or relative path, a URL and an XInclude are
// not read.
TEST(SvgReader, NeverReadsAnotherFileOrTheNetwork) {
  const std::string png = std::string(QUORVEL_FIXTURES) + "/png/c5x3-rgb8.png";
  const Bytes pngBytes = loadFixture("png/c5x3-rgb8.png");
  ASSERT_FALSE(pngBytes.empty());
  std::string base64;
  {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::uint32_t bits = 0;
    int count = 0;
    for (const std::uint8_t b : pngBytes) {
      bits = bits << 8 | b;
      count += 8;
      while (count >= 6) base64 += digits[(bits >> (count -= 6)) & 63];
    }
    if (count > 0) base64 += digits[(bits << (6 - count)) & 63];
    while (base64.size() % 4 != 0) base64 += '=';
  }
  const auto image = [](int x, const std::string& href) {
    return "<image x=\"" + std::to_string(x) + "\" y=\"0\" width=\"10\" height=\"10\" preserveAspectRatio=\"none\" " +
           "xlink:href=\"" + href + "\"/>";
  };
  const std::string document =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "xmlns:xi=\"http://www.w3.org/2001/XInclude\" width=\"50\" height=\"10\">" +
      image(0, "data:image/png;base64," + base64) + image(10, "file://" + png) + image(20, png) +
      image(30, "http://127.0.0.1:9/c5x3-rgb8.png") +
      "<g transform=\"translate(40 0)\"><xi:include href=\"file://" + std::string(QUORVEL_FIXTURES) +
      "/svg/halves-20x10.svg\" parse=\"xml\"/></g></svg>";
  const auto r = read(text(document));
  ASSERT_TRUE(hasShape(r, 50, 10, {.kind = PixelKind::Alpha}));
  for (const int x : {1, 5, 8})
    EXPECT_EQ(r->pixel(x, 5) >> 24, 0xFFu) << "the document's own image was not drawn";
  for (const int square : {1, 2, 3, 4})
    for (const int x : {1, 5, 8})
      EXPECT_EQ(hex(r->pixel(square * 10 + x, 5)), hex(0)) << "square " << square << " drew what it refers to";
}

TEST(SvgReader, RefusesHugeClaimsEndlessWorkAndBrokenDocuments) {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
  struct Case {
    const char* name;
    std::string document;
    std::string want;
  };
  const std::string tooLarge = "refused (picture size out of range)";
  const Case cases[] = {
      {"16385 pixels wide", svg + "width=\"16385\" height=\"1\"/>", tooLarge},
      {"a million by a million", svg + "width=\"1e6\" height=\"1e6\"><rect width=\"9\" height=\"9\"/></svg>",
       tooLarge},
      {"more pixels than any picture", svg + "width=\"16384\" height=\"16384\"/>", tooLarge},
      {"a viewBox of 100000", svg + "viewBox=\"0 0 100000 100000\"/>", tooLarge},
      {"no size at all", svg + "><rect width=\"9\" height=\"9\"/></svg>",
       "refused (no size: neither width and height nor a viewBox)"},
      {"a zero height", svg + "width=\"10\" height=\"0\"/>", "refused (no size: neither width and height nor a viewBox)"},
      // Turbulence of a hundred million octaves: endless at any size.
      {"endless filtering",
       svg + "width=\"100\" height=\"100\"><filter id=\"f\"><feTurbulence baseFrequency=\"0.01\" "
             "numOctaves=\"100000000\"/></filter><rect width=\"100\" height=\"100\" filter=\"url(#f)\"/></svg>",
       "refused (more than 3 s of processor time to draw)"},
      {"not well-formed", svg + "width=\"10\" height=\"10\"><rect></svg>", "refused (not an SVG document: XML parse error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = text(c.document);
    ASSERT_EQ(readers::sniff(readers::ByteView(bytes)), readers::Format::Svg);
    // The library's own message follows the reason's first words.
    const std::string have = describe(read(bytes, 168));
    EXPECT_EQ(have.substr(0, c.want.size()), c.want) << have;
  }
}

// Cut anywhere before its closing tag (the line break after it is no part
// of the document).
TEST(SvgReader, RefusesEveryTruncatedDocument) {
  Bytes whole = load("halves-20x10.svg");
  while (!whole.empty() && whole.back() == '\n') whole.pop_back();
  expectEveryPrefixRefused(whole, "halves-20x10.svg", [](const Bytes& b) { return read(b); });
}

}  // namespace
