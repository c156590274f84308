// Tests of readers::RasterBuilder: the reduced pixels against an area average
// worked out the slow way, whatever order and pieces the pixels come in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "reader_test_support.h"
#include "readers/parallel.h"
#include "readers/reduce.h"

namespace {

using namespace reader_tests;
using readers::RasterBuilder;

// A row-major ARGB picture: pixel (x, y) sits at index y·width + x, with alpha in the top byte, as
// the shifts in bruteForce read it.
struct Source {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  // There is no bounds check; every caller keeps x within [0, width) and y within [0, height).
  std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// Every pixel different, with alpha 0xFF for an opaque source.
Source noisy(int width, int height, bool withAlpha, unsigned seed) {
  // The vector is sized before filling so that each pixel gets its own draw from the seeded
  // generator, which makes each source repeatable for a given seed.
  Source s{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  std::mt19937 random(seed);
  for (auto& pixel : s.argb) {
    pixel = random();
    // Setting the top byte to 0xFF keeps the random colour but makes the pixel fully opaque.
    if (!withAlpha) pixel |= 0xFF000000u;
  }
  return s;
}

// The area average of `s` at `width` x `height` in floating point: reduced
// pixel (i, j) covers source [i·W/w, (i+1)·W/w) x [j·H/h, (j+1)·H/h).
// Colours are weighted by alpha; a pixel with no alpha has no colour.
struct Average {
  double a, r, g, b;
};
// Returns the reduced pixels with j in the outer loop and i in the inner one, which is row-major
// order, so matchesAverage can compare them index for index.
std::vector<Average> bruteForce(const Source& s, int width, int height) {
  std::vector<Average> out;
  // sx and sy are source pixels per reduced pixel and are usually fractional. Reducing 7 columns
  // to 4 gives sx = 1.75, so reduced column 1 spans [1.75, 3.5).
  const double sx = static_cast<double>(s.width) / width;
  const double sy = static_cast<double>(s.height) / height;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      double area = 0, a = 0, r = 0, g = 0, b = 0;
      for (int y = 0; y < s.height; ++y) {
        // This is the overlap of source row [y, y+1) with the reduced row's span; it is zero or
        // negative when the two miss, and those rows are skipped.
        const double down = std::min(y + 1.0, (j + 1) * sy) - std::max(double(y), j * sy);
        if (down <= 0) continue;
        for (int x = 0; x < s.width; ++x) {
          // The same overlap, taken across. With sx = 1.75 and i = 1, x = 1 gives 0.25, x = 2
          // gives 1 and x = 3 gives 0.5, which adds up to the 1.75 columns the reduced pixel
          // covers.
          const double across = std::min(x + 1.0, (i + 1) * sx) - std::max(double(x), i * sx);
          if (across <= 0) continue;
          const std::uint32_t p = s.at(x, y);
          const double w = down * across;
          // The colour sums carry an extra alpha factor. Once divided by the summed alpha they
          // become alpha-weighted means, so a transparent pixel adds nothing to them.
          const double alpha = p >> 24;
          area += w;
          a += w * alpha;
          r += w * alpha * ((p >> 16) & 0xFF);
          g += w * alpha * ((p >> 8) & 0xFF);
          b += w * alpha * (p & 0xFF);
        }
      }
      // With no alpha at all there is nothing to weight colours by, so the whole pixel is zero.
      // Otherwise alpha is the area mean and each colour is the alpha-weighted mean.
      out.push_back(a == 0 ? Average{0, 0, 0, 0} : Average{a / area, r / a, g / a, b / a});
    }
  return out;
}

// Each channel within half a level of the exact average, so rounded once.
testing::AssertionResult matchesAverage(const readers::Raster& have, const std::vector<Average>& want) {
  // A length mismatch fails at once, before any indexing into want.
  if (have.argb.size() != want.size()) return testing::AssertionFailure() << "size differs";
  for (std::size_t k = 0; k < want.size(); ++k) {
    const std::uint32_t p = have.argb[k];
    const Average& w = want[k];
    // Pairs each channel of the produced pixel with its exact value, in ARGB order, matching the
    // letter picked for the failure message.
    const double channels[4][2] = {
        {double(p >> 24), w.a}, {double((p >> 16) & 0xFF), w.r}, {double((p >> 8) & 0xFF), w.g}, {double(p & 0xFF), w.b}};
    const bool transparent = (p >> 24) == 0;
    for (int c = 0; c < 4; ++c) {
      if (transparent && c > 0) break;  // no colour to compare
      // Half a level plus a little slack allows exactly one rounding of the exact mean: an exact
      // 127.5 may come out as 127 or 128, but 126 fails.
      if (std::abs(channels[c][0] - channels[c][1]) > 0.5 + 1e-9)
        return testing::AssertionFailure() << "pixel " << k << " channel " << "ARGB"[c] << ": have "
                                           << channels[c][0] << ", want " << channels[c][1];
    }
  }
  return testing::AssertionSuccess();
}

// The ways a reader may hand the pixels over.
enum class Order { TopDown, BottomUp, Shuffled, Tiles, Adam7 };
// Gives text for SCOPED_TRACE; the final return is reached only by a value outside the five
// enumerators.
const char* nameOf(Order o) {
  switch (o) {
    case Order::TopDown: return "top-down rows";
    case Order::BottomUp: return "bottom-up rows";
    case Order::Shuffled: return "shuffled rows";
    case Order::Tiles: return "3x2 tiles";
    case Order::Adam7: return "interlaced passes";
  }
  return "?";
}

// Hands every pixel of s to builder exactly once, in the chosen order: whole rows, 3x2 tiles, or
// seven stepped passes.
void putAll(RasterBuilder& builder, const Source& s, Order order) {
  // Gives a pointer to the first pixel of row y; the size_t cast keeps y·width out of int
  // arithmetic.
  const auto row = [&](int y) { return s.argb.data() + static_cast<std::size_t>(y) * s.width; };
  // Holds the row order for the three whole-row orders; the tile and interlaced cases return
  // before using it.
  std::vector<int> ys(static_cast<std::size_t>(s.height));
  std::iota(ys.begin(), ys.end(), 0);
  switch (order) {
    case Order::TopDown:
      break;
    case Order::BottomUp:
      std::reverse(ys.begin(), ys.end());
      break;
    case Order::Shuffled:
      // A fixed seed keeps the shuffled order the same on every run.
      std::shuffle(ys.begin(), ys.end(), std::mt19937(7));
      break;
    case Order::Tiles:
      // Tiles are 3 wide and 2 tall, clipped at the right and bottom edges. For width 7, the last
      // tile in each row starts at column 6 and carries one pixel, put at its starting column tx.
      for (int ty = 0; ty < s.height; ty += 2)
        for (int tx = 0; tx < s.width; tx += 3)
          for (int y = ty; y < std::min(ty + 2, s.height); ++y)
            builder.put(y, row(y) + tx, std::min(3, s.width - tx), tx);
      return;
    case Order::Adam7: {
      // For each pass the table gives the first column and row, and then the column and row steps.
      // Within a row, the pass's pixels are gathered into one run and put with its start column
      // and column step, so the builder must spread them back out.
      constexpr int start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};  // x, y
      constexpr int step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
      for (int pass = 0; pass < 7; ++pass)
        for (int y = start[pass][1]; y < s.height; y += step[pass][1]) {
          std::vector<std::uint32_t> pixels;
          for (int x = start[pass][0]; x < s.width; x += step[pass][0]) pixels.push_back(s.at(x, y));
          // A narrow picture can leave a pass with no column in a row (start 4 with width 3, for
          // example); such empty runs are not put.
          if (!pixels.empty())
            builder.put(y, pixels.data(), static_cast<int>(pixels.size()), start[pass][0], step[pass][0]);
        }
      return;
    }
  }
  // Only the whole-row orders reach this line; each row is put from column 0 in ys order.
  for (int y : ys) builder.put(y, row(y), s.width);
}

// Holds the source size and the reduced size asked for; in kCases no reduced side is larger than
// the source side.
struct ReduceCase {
  int width, height;
  int reducedWidth, reducedHeight;
};

// Odd sizes and ratios, reductions by barely anything and by a lot.
const ReduceCase kCases[] = {
    {7, 5, 4, 3},   {5, 9, 2, 4},   {13, 11, 5, 4}, {11, 13, 10, 12},
    {31, 17, 29, 16}, {9, 9, 8, 8}, {40, 3, 27, 2}, {17, 29, 1, 2}, {12, 7, 12, 3},
};

// Crosses every case with both alpha settings and every delivery order. Each run uses a fresh
// builder and is checked against one brute-force average.
TEST(RasterBuilder, ReducesToTheExactAreaAverageInAnyOrder) {
  for (const auto& c : kCases) {
    for (const bool withAlpha : {false, true}) {
      // The seed comes from the sizes, so each case gets its own repeatable noise, shared by all
      // five orders.
      const Source s = noisy(c.width, c.height, withAlpha, static_cast<unsigned>(c.width * 100 + c.height));
      const auto want = bruteForce(s, c.reducedWidth, c.reducedHeight);
      const auto kind = withAlpha ? PixelKind::Alpha : PixelKind::Opaque;
      for (const Order order : {Order::TopDown, Order::BottomUp, Order::Shuffled, Order::Tiles, Order::Adam7}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                     std::to_string(c.reducedWidth) + "x" + std::to_string(c.reducedHeight) +
                     (withAlpha ? ", alpha, " : ", opaque, ") + nameOf(order));
        auto builder = RasterBuilder::create(c.width, c.height, kind, {c.reducedWidth, c.reducedHeight});
        ASSERT_TRUE(builder);
        // Every case in kCases shrinks at least one side, so the builder must report that it
        // reduces.
        EXPECT_TRUE(builder->reduces());
        putAll(*builder, s, order);
        // finish is called on an rvalue, so the builder is treated as used up from here on.
        const readers::Raster r = std::move(*builder).finish();
        ASSERT_TRUE(hasShape(r, c.reducedWidth, c.reducedHeight, {.kind = kind}));
        EXPECT_TRUE(matchesAverage(r, want));
      }
    }
  }
}

TEST(RasterBuilder, BandsFilledOnAnotherThreadGiveTheSameBits) {
  // This builder takes the rows above `split`; two bands split the rest at
  // an odd place, so reduced rows straddle every boundary. Each band is
  // handed every row and must keep only its own.
  const ReduceCase kept{11, 7, 11, 7};
  // Five reduced cases plus kept, which asks for the source's own size, so banding is also checked
  // when nothing shrinks.
  for (const auto& c : {kCases[0], kCases[2], kCases[4], kCases[6], kCases[7], kept}) {
    for (const bool withAlpha : {false, true}) {
      const Source s = noisy(c.width, c.height, withAlpha, static_cast<unsigned>(c.width * 7 + c.height));
      const auto kind = withAlpha ? PixelKind::Alpha : PixelKind::Opaque;
      const readers::ReducedSize size{c.reducedWidth, c.reducedHeight};
      auto whole = RasterBuilder::create(c.width, c.height, kind, size);
      ASSERT_TRUE(whole);
      putAll(*whole, s, Order::TopDown);
      // The reference comes from one builder fed top to bottom on this thread. Every split must
      // match it bit for bit, not just within rounding.
      const readers::Raster want = std::move(*whole).finish();
      // split runs over every row. At split 0 the main builder gets no rows of its own.
      for (int split = 0; split < c.height; ++split) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                     std::to_string(c.reducedWidth) + "x" + std::to_string(c.reducedHeight) +
                     (withAlpha ? ", alpha" : ", opaque") + ", split at row " + std::to_string(split));
        auto builder = RasterBuilder::create(c.width, c.height, kind, size);
        ASSERT_TRUE(builder);
        // The second boundary sits a third of the way through the remaining rows: height 5 with
        // split 1 gives second = 1 + 4/3 = 2. With fewer than three rows left, the band from split
        // to second is empty.
        const int second = split + (c.height - split) / 3;
        // Bands are taken before any pixel is put, and they are handed back through merge once
        // both workers have finished.
        RasterBuilder upper = builder->band(split, second);
        RasterBuilder lower = builder->band(second, c.height);
        const auto ran = readers::runBoth(
            [&](std::stop_token) {
              // The main builder receives only its own rows here. lower, on the same worker, is
              // given every row in shuffled order and must drop those outside [second, height).
              for (int y = 0; y < split; ++y) builder->put(y, s.argb.data() + y * c.width, c.width);
              putAll(lower, s, Order::Shuffled);
              return true;
            },
            [&](std::stop_token) {
              // upper is given every row as tiles and must keep only [split, second).
              putAll(upper, s, Order::Tiles);
              return true;
            },
            readers::WorkerHalf::ownPart);
        // Anything other than an optional holding true fails before the merges.
        ASSERT_EQ(ran, std::optional<bool>(true));
        // Both bands are merged on this thread after the workers end, and the finished pixels must
        // equal the single-builder reference exactly.
        builder->merge(upper);
        builder->merge(lower);
        EXPECT_EQ(std::move(*builder).finish().argb, want.argb);
      }
    }
  }
}

TEST(RasterBuilder, KeepsThePixelsWhenNothingIsReduced) {
  for (const int minSide : {0, 4}) {  // 8x5 is small enough to keep whole
    SCOPED_TRACE("minSide " + std::to_string(minSide));
    const Source s = noisy(8, 5, true, 3);
    // The last argument here is a minimum side rather than a target size; with 0 or 4, the 8x5
    // picture stays at full size.
    auto builder = RasterBuilder::create(8, 5, PixelKind::Masked, minSide);
    ASSERT_TRUE(builder);
    EXPECT_FALSE(builder->reduces());
    // Interlaced puts with column steps must also land correctly when nothing is reduced: the
    // pixels come back unchanged, alpha included, and the kind stays Masked.
    putAll(*builder, s, Order::Adam7);
    const readers::Raster r = std::move(*builder).finish();
    ASSERT_TRUE(hasShape(r, 8, 5, {.kind = PixelKind::Masked}));
    EXPECT_EQ(r.argb, s.argb);
  }
}

TEST(RasterBuilder, FillIsTheSameAsPuttingThePixels) {
  // A 3x4 frame at (5, 2) put over a 13x11 background that is filled around
  // it, against the same picture put row by row.
  constexpr std::uint32_t background = 0x80336699;
  // Every pixel outside the frame (columns 5 to 7, rows 2 to 5) is overwritten with the
  // background, so the put picture and the filled one should agree.
  Source s = noisy(13, 11, true, 9);
  const auto inFrame = [](int x, int y) { return x >= 5 && x < 8 && y >= 2 && y < 6; };
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x)
      if (!inFrame(x, y)) s.argb[static_cast<std::size_t>(y) * 13 + x] = background;
  // The check runs once at full size and once reduced to 5x4, so fill must match put both when
  // pixels are kept and when they are averaged.
  for (const readers::ReducedSize size : {readers::ReducedSize{13, 11}, readers::ReducedSize{5, 4}}) {
    SCOPED_TRACE("to " + std::to_string(size.width) + "x" + std::to_string(size.height));
    auto put = RasterBuilder::create(13, 11, PixelKind::Alpha, size);
    auto filled = RasterBuilder::create(13, 11, PixelKind::Alpha, size);
    ASSERT_TRUE(put && filled);
    putAll(*put, s, Order::TopDown);
    filled->fill(-4, -4, 9, 30, background);  // clipped to columns 0..4
    // Together with the fill above, these three cover every pixel outside the frame: columns 8 to
    // 12 on all rows (the 50 is clipped), then columns 5 to 7 for rows 0 to 1 and rows 6 to 10.
    filled->fill(8, 0, 50, 11, background);
    filled->fill(5, 0, 3, 2, background);
    filled->fill(5, 6, 3, 5, background);
    // Only the frame itself is put, each row starting at column 5.
    for (int y = 2; y < 6; ++y) filled->put(y, s.argb.data() + y * 13 + 5, 3, 5);
    EXPECT_EQ(std::move(*filled).finish().argb, std::move(*put).finish().argb);
  }
}

TEST(RasterBuilder, TransparentPixelsLendNoColour) {
  // Opaque blue next to fully transparent red, reduced 2:1 across.
  const std::uint32_t pair[2] = {0xFF0000FF, 0x00FF0000};
  auto builder = RasterBuilder::create(4, 4, PixelKind::Masked, readers::ReducedSize{2, 2});
  ASSERT_TRUE(builder);
  // Each put writes the pair at column x, so every row reads blue, red, blue, red.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; x += 2) builder->put(y, pair, 2, x);
  const readers::Raster r = std::move(*builder).finish();
  // A Masked source that reduces to partial alpha comes back as the Alpha kind.
  ASSERT_TRUE(hasShape(r, 2, 2, {.kind = PixelKind::Alpha}));
  // Each reduced pixel covers two opaque blue and two transparent red pixels. Alpha averages to
  // 127.5 and comes out as 0x80, and because the red has alpha 0, the colour is pure blue, giving
  // 0x800000FF.
  for (const std::uint32_t p : r.argb) EXPECT_EQ(p, 0x800000FFu) << hex(p);
}

TEST(RasterBuilder, RefusesWhatTheReadersRefuse) {
  // A zero width is refused even when no reduction is asked for.
  EXPECT_FALSE(RasterBuilder::create(0, 5, PixelKind::Opaque, 0));
  // A width one past readers::maxSide is refused even though the picture has a single row.
  EXPECT_FALSE(RasterBuilder::create(readers::maxSide + 1, 1, PixelKind::Opaque, 168));
  EXPECT_FALSE(RasterBuilder::create(16384, 16384, PixelKind::Opaque, 168));
  // A target wider than the source, or one with a zero side, is refused rather than clamped.
  EXPECT_FALSE(RasterBuilder::create(5, 5, PixelKind::Opaque, readers::ReducedSize{6, 5}));
  EXPECT_FALSE(RasterBuilder::create(5, 5, PixelKind::Opaque, readers::ReducedSize{5, 0}));
}

TEST(RasterBuilder, PutsOutsideThePictureAreDropped) {
  auto builder = RasterBuilder::create(4, 2, PixelKind::Opaque, 0);
  ASSERT_TRUE(builder);
  const std::uint32_t row[4] = {1, 2, 3, 4};
  // Rows -1 and 2 lie outside a picture of two rows and are ignored.
  builder->put(-1, row, 4);
  builder->put(2, row, 4);
  builder->put(0, row, 4, 1);     // one too many
  builder->put(0, row, 2, 1, 3);  // x = 1, 4
  builder->put(1, row, 2, 2);
  // The expected pixels show that a run reaching past the right edge is dropped whole, not
  // clipped. Only the last put lands, at columns 2 and 3 of row 1, and untouched pixels stay 0.
  EXPECT_EQ(std::move(*builder).finish().argb, (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 1, 2}));
}

TEST(ReducedSize, SidesAreMultiplesOf32CloseToTheAspectRatio) {
  struct Case {
    int width, height, minSide, wantWidth, wantHeight;
  };
  // The shorter side is not always the first multiple of 32 at or above minSide. For 6000x4000 it
  // is 192 with 288 across, a ratio of 1.5, but 1920x1080 gets 448x256 rather than a height of
  // 192; 448:256 = 1.75 lies near 1920:1080 ≈ 1.78.
  const Case cases[] = {
      {6000, 4000, 168, 288, 192},   {4000, 6000, 168, 192, 288},  {1920, 1080, 168, 448, 256},
      {1100, 1001, 168, 256, 224},   {2000, 1999, 168, 192, 192},  {6000, 4000, 400, 672, 448},
      {16384, 1000, 168, 3680, 224},
      // Kept whole: no minSide, a million pixels or fewer, a shorter side
      // not above minSide, too short for the sides of 32s, or so narrow
      // that the reduced picture would cost more than half the full one.
      {6000, 4000, 0, 6000, 4000},   {1024, 1024, 168, 1024, 1024}, {9000, 168, 168, 9000, 168},
      {16384, 170, 168, 16384, 170}, {4097, 259, 168, 4097, 259},
  };
  for (const auto& c : cases) {
    // Each side is checked on its own, with the input in the message, so a failure names its case.
    const readers::ReducedSize r = readers::reducedSize(c.width, c.height, c.minSide);
    EXPECT_EQ(r.width, c.wantWidth) << c.width << "x" << c.height << " for " << c.minSide;
    EXPECT_EQ(r.height, c.wantHeight) << c.width << "x" << c.height << " for " << c.minSide;
  }
}

}  // namespace
