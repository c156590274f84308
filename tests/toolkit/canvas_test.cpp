// The canvas drawing model, without any widget.

#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "support/pictures.h"
#include "toolkit/canvas.h"
#include "toolkit/checkerboard.h"
#include "toolkit/colour.h"

namespace {

using toolkit::Canvas;

constexpr icon::Colour red = icon::rgb(255, 0, 0);
constexpr icon::Colour blue = icon::rgb(0, 0, 255);
constexpr icon::Colour green = icon::rgb(0, 160, 0);

// Reads a pixel back as an icon::Colour, so it compares directly with icon::rgb values.
icon::Colour at(const Canvas& canvas, int x, int y) { return toolkit::fromQRgb(canvas.image().pixel(x, y)); }

// isIcon and the image's alpha flag are passed through, and the last member is value-initialised.
toolkit::Picture pictureOf(const QImage& image, bool isIcon = false) {
  return {image, isIcon, image.hasAlphaChannel(), {}};
}

TEST(Canvas, DottedOutlineLeavesItsGapPixelsAsTheyWere) {
  Canvas canvas({20, 20}, true);
  canvas.setBackgroundColour(blue);
  canvas.setPen(toolkit::PenStyle::dotted, green);
  canvas.setBrush(toolkit::BrushStyle::solid, red);
  canvas.drawRectangle(0, 0, 10, 10);
  canvas.setBrush(toolkit::BrushStyle::none, 0);
  // This outline starts on a dot at its corner and alternates dot and gap, so (2, 2) and (4, 2)
  // are green and (3, 2) is a gap.
  canvas.drawRectangle(2, 2, 9, 9);  // its outline crosses the red fill
  EXPECT_EQ(at(canvas, 2, 2), green);
  EXPECT_EQ(at(canvas, 3, 2), red) << "a gap keeps the fill underneath";
  EXPECT_EQ(at(canvas, 4, 2), green);
  EXPECT_EQ(at(canvas, 2, 3), red);
  EXPECT_EQ(at(canvas, 5, 5), red) << "no brush: the inside is untouched";
  // The first rectangle's edge is outline, not fill, so its gap at (1, 0) was never painted red.
  EXPECT_EQ(at(canvas, 1, 0), blue) << "gap of the first outline shows the background";
}

// Corners (2, 3) and (6, 8), in any order, cover x 2 to 5 and y 3 to 7. The pen draws the edge of
// that span, the brush its inside, and background colour 0 everything else.
TEST(Canvas, RectangleCoversX1ToX2MinusOneWhateverTheCornerOrder) {
  for (auto [x1, y1, x2, y2] : {std::array{2, 3, 6, 8}, std::array{6, 8, 2, 3}, std::array{6, 3, 2, 8}}) {
    Canvas canvas({10, 10}, true);
    canvas.setBackgroundColour(0);
    canvas.setPen(toolkit::PenStyle::solid, red);
    canvas.setBrush(toolkit::BrushStyle::solid, blue);
    canvas.drawRectangle(x1, y1, x2, y2);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 7;
        const bool edge = inside && (x == 2 || x == 5 || y == 3 || y == 7);
        ASSERT_EQ(at(canvas, x, y), edge ? red : inside ? blue : 0u) << x << "," << y;
      }
  }
}

TEST(Canvas, SettingTheBackgroundDropsDrawingsAndIconTransparencyShowsTheCheckerboard) {
  Canvas canvas({16, 16}, true);
  canvas.setBackgroundColour(blue);
  canvas.setPixel(5, 5, red);
  // Setting a new background repaints the canvas, so the red pixel drawn earlier is gone.
  canvas.setBackgroundColour(green);
  EXPECT_EQ(at(canvas, 5, 5), green);

  // A 16x16 icon whose left half is transparent, as a background picture.
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(qRgba(255, 255, 255, 255));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) icon.setPixel(x, y, qRgba(200, 200, 200, 0));
  // Marked as an icon, so its zero-alpha pixels are treated as masked.
  const toolkit::Picture picture = pictureOf(icon, true);
  Canvas target({16, 16}, true);
  target.setBackgroundColour(blue);
  target.drawPicture(picture, 0, 0);
  EXPECT_EQ(at(target, 2, 2), toolkit::checkerLight) << "drawn, an icon shows the checkerboard under its mask";
  EXPECT_EQ(at(target, 5, 2), toolkit::checkerDark);
  EXPECT_EQ(at(target, 12, 2), icon::rgb(255, 255, 255));
}

TEST(Canvas, IconFileAsBackgroundShowsTransparentPixelsOnTheCheckerboard) {
  // 16x16 icon, 24-bit, with the mask bit of pixel (0, 0) (top-left) set.
  icon::Bytes ico(6 + 16 + 40 + 768 + 64, 0);
  le::put16(&ico[2], 1);
  le::put16(&ico[4], 1);
  ico[6] = ico[7] = 16;
  // At entry offset 8 goes the image length; at offset 12 goes where it starts, 6 + 16 = 22.
  le::put32(&ico[14], 40 + 768 + 64);
  le::put32(&ico[18], 22);
  le::put32(&ico[22], 40);
  le::put32(&ico[26], 16);
  // The DIB height is doubled to count the mask rows.
  le::put32(&ico[30], 32);
  le::put16(&ico[34], 1);
  le::put16(&ico[36], 24);
  std::fill(ico.begin() + 62, ico.begin() + 62 + 768, 0xFF);  // white
  // The mask is stored bottom-up with 4-byte rows, so the top row is row 15 at byte 15 * 4, and
  // 0x80 is its first column.
  ico[62 + 768 + 15 * 4] = 0x80;                                 // top row, first column
  Canvas canvas({16, 16}, true);
  canvas.setBackgroundColour(blue);
  canvas.setBackgroundPicture(ico);
  // The canvas keeps the file bytes as given.
  ASSERT_EQ(canvas.backgroundPicture(), ico);
  EXPECT_EQ(at(canvas, 0, 0), toolkit::checkerLight);
  EXPECT_EQ(at(canvas, 1, 0), icon::rgb(255, 255, 255));
}

// An icon file of opaque 32-bit images, one colour each, in the order given.
icon::Bytes iconOfSides(const std::vector<int>& sides, icon::Colour (*colourOf)(int side)) {
  // The directory comes first, and each image is appended after it.
  icon::Bytes ico(6 + 16 * sides.size(), 0);
  le::put16(&ico[2], 1);
  le::put16(&ico[4], static_cast<std::uint16_t>(sides.size()));
  for (std::size_t i = 0; i < sides.size(); ++i) {
    const auto side = static_cast<std::uint32_t>(sides[i]);
    // The length is the 40-byte header, 4 bytes per pixel, and a mask of (side + 31) / 32 * 4
    // bytes per row left all zero, so every pixel is opaque. For 256 that is 40 + 262144 + 8192.
    icon::Bytes dib(40 + 4 * side * side + (side + 31) / 32 * 4 * side, 0);
    le::put32(&dib[0], 40);
    le::put32(&dib[4], side);
    le::put32(&dib[8], 2 * side);
    le::put16(&dib[12], 1);
    le::put16(&dib[14], 32);
    const icon::Colour c = colourOf(sides[i]);
    // Alpha is forced to 0xFF. Stored little-endian, each pixel's bytes come out as blue, green,
    // red, alpha.
    for (std::uint32_t p = 0; p < side * side; ++p) le::put32(&dib[40 + 4 * p], toolkit::toQRgb(c) | 0xFF000000u);
    const std::size_t entry = 6 + 16 * i;
    // 256 truncates to 0, which is how the entry byte stands for 256.
    ico[entry] = ico[entry + 1] = static_cast<std::uint8_t>(side);
    le::put32(&ico[entry + 8], static_cast<std::uint32_t>(dib.size()));
    // Written before the insert, so the offset is where this image is about to start.
    le::put32(&ico[entry + 12], static_cast<std::uint32_t>(ico.size()));
    ico.insert(ico.end(), dib.begin(), dib.end());
  }
  return ico;
}

// Gives each side its own colour: 16 is (16, 0, 50), 48 is (48, 0, 50) and 256 is (0, 100, 50).
icon::Colour colourOfSide(int side) { return icon::rgb(side % 256, side / 256 * 100, 50); }

TEST(Canvas, AnIconFileIsDrawnFromItsImageForEachSize) {
  // Both orders must give the same result, so the choice can't depend on the directory's order.
  for (const std::vector<int>& sides : {std::vector<int>{16, 32, 48, 256}, std::vector<int>{256, 48, 32, 16}}) {
    SCOPED_TRACE(std::to_string(sides.front()) + " first");
    const auto picture = toolkit::decodePicture(iconOfSides(sides, colourOfSide));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(256, 256)) << "the preview shows the largest";
    struct Case {
      int drawn;
      int from;
    };
    // The cases expect the smallest image at least as large as the drawn size, or the largest when
    // none is: 24 uses 32, 40 uses 48, 64 uses 256, and 300 also uses 256.
    for (const Case c : {Case{16, 16}, Case{24, 32}, Case{32, 32}, Case{40, 48}, Case{64, 256}, Case{300, 256}}) {
      Canvas canvas({c.drawn, c.drawn}, true);
      canvas.drawPicture(*picture, 0, 0, c.drawn, c.drawn);
      EXPECT_EQ(at(canvas, c.drawn / 2, c.drawn / 2), colourOfSide(c.from)) << "drawn at " << c.drawn;
    }
  }
}

TEST(Canvas, PictureAtItsOwnSizeIsCopiedExactly) {
  const icon::Bytes file = testing_support::bmp24(16, 16, testing_support::patternColour);
  Canvas canvas({16, 16}, true);
  const auto picture = toolkit::decodePicture(file);
  ASSERT_TRUE(picture);
  canvas.drawPicture(*picture, 0, 0, 16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const unsigned c = testing_support::patternColour(x, y);
      // patternColour's 0xRRGGBB is split into channels for comparison.
      ASSERT_EQ(at(canvas, x, y), icon::rgb(c >> 16, (c >> 8) & 0xFF, c & 0xFF)) << x << "," << y;
    }
}

TEST(Canvas, ReducingAveragesEverySourcePixel) {
  QImage checkerboard(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) checkerboard.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  Canvas canvas({1, 1}, true);
  canvas.drawPicture(pictureOf(checkerboard), 0, 0, 1, 1);
  const int grey = qRed(canvas.image().pixel(0, 0));
  // Half the 64 * 64 pixels are white, so the mean is about 127.5; a tolerance of 2 allows for
  // rounding.
  EXPECT_NEAR(grey, 128, 2) << "sampling would give black or white";
}

// A 1000x1000 drawing of 16x16 black and white cells: drawn at 16x16 it is
// rendered at that size, each pixel one whole cell, not shrunk from the
// rendering the preview keeps (whose cells are 10.5 pixels wide).
TEST(Canvas, DrawingsAreRenderedAtTheSizeTheyAreDrawnAt) {
  std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000">)";
  // Starting at y % 2 puts a black cell wherever x + y is even, as SVG fills shapes black by
  // default, and each cell is 1000 / 16 = 62.5 units wide.
  for (int y = 0; y < 16; ++y)
    for (int x = y % 2; x < 16; x += 2)
      svg += "<rect x=\"" + std::to_string(x * 62.5) + "\" y=\"" + std::to_string(y * 62.5) +
             "\" width=\"62.5\" height=\"62.5\"/>";
  svg += "</svg>";
  const auto picture = toolkit::decodePicture(icon::Bytes(svg.begin(), svg.end()));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), QSize(2 * toolkit::largestDrawnSide, 2 * toolkit::largestDrawnSide));

  Canvas canvas({16, 16}, true);
  canvas.setBackgroundColour(icon::rgb(255, 255, 255));
  canvas.drawPicture(*picture, 0, 0, 16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(at(canvas, x, y), (x + y) % 2 ? icon::rgb(255, 255, 255) : icon::rgb(0, 0, 0)) << x << "," << y;
  // Control: if shrinking the preview matched drawnAt, the loop above would prove nothing.
  const QImage shrunk = picture->image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_NE(shrunk.convertToFormat(QImage::Format_ARGB32), picture->drawnAt({16, 16}).convertToFormat(QImage::Format_ARGB32))
      << "the test cannot tell rendering from shrinking";
}

TEST(Canvas, CentredFitShrinksKeepingTheAspectRatioButNeverEnlarges) {
  Canvas canvas({84, 84}, false);
  canvas.setPictureMode(toolkit::PictureMode::centredFit);
  canvas.setBackgroundColour(blue);
  // 168x84 scaled into 84x84 becomes 84x42, centred at rows 21 to 62.
  canvas.setBackgroundPicture(testing_support::bmp24(168, 84, [](int, int) { return 0xFF0000u; }));
  EXPECT_EQ(at(canvas, 42, 20), blue) << "above the 84x42 picture";
  EXPECT_EQ(at(canvas, 42, 22), red);
  EXPECT_EQ(at(canvas, 42, 62), red);
  EXPECT_EQ(at(canvas, 42, 64), blue);

  // 10x10 is not enlarged; it sits at (84 - 10) / 2 = 37 and covers 37 to 46.
  canvas.setBackgroundPicture(testing_support::bmp24(10, 10, [](int, int) { return 0xFF0000u; }));
  EXPECT_EQ(at(canvas, 36, 36), blue);
  EXPECT_EQ(at(canvas, 37, 37), red) << "a small picture sits centred at its own size";
  EXPECT_EQ(at(canvas, 46, 46), red);
  EXPECT_EQ(at(canvas, 47, 47), blue);
}

TEST(Canvas, BytesThatAreNoPictureAreDroppedAndShowNothing) {
  Canvas canvas({84, 84}, false);
  canvas.setBackgroundColour(blue);
  canvas.setBackgroundPicture(icon::Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
  canvas.repaint();
  // Bytes that decode to nothing are not kept at all.
  EXPECT_TRUE(canvas.backgroundPicture().empty());
  EXPECT_FALSE(canvas.decodedPicture());
  EXPECT_EQ(at(canvas, 40, 40), blue);
}

// A canvas made with false loses its drawn pixels on repaint, while the background stays.
TEST(Canvas, WithoutKeepingItsDrawingARepaintShowsOnlyTheBackground) {
  Canvas canvas({8, 8}, false);
  canvas.setBackgroundColour(blue);
  canvas.setPixel(1, 1, red);
  EXPECT_EQ(at(canvas, 1, 1), red);
  canvas.repaint();
  EXPECT_EQ(at(canvas, 1, 1), blue);
}

TEST(Canvas, DefaultColourMarkerReadsBackAndPaintsTheWindowColour) {
  Canvas canvas({4, 4}, true);
  // A new canvas reports the marker, yet its pixels show the colour toolkit::defaultColour stands
  // for.
  EXPECT_EQ(canvas.backgroundColour(), icon::defaultColourMarker);
  EXPECT_EQ(canvas.image().pixel(0, 0), toolkit::defaultColour().rgb());
}

}  // namespace

int main(int argc, char** argv) {
  // Built before InitGoogleTest and kept for the whole run, so Qt takes its own arguments out of
  // argv first.
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
