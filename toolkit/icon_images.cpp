#include "toolkit/icon_images.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/readers/reduce.h"

namespace toolkit {
namespace {

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

// The reducing area average of the readers does it all: enlarging a side by
// a whole factor k, each pixel repeated k times, covers every result pixel's
// area with the same pixels in the same proportions as before, so repeating
// each pixel until the picture is at least the result's size and reducing
// that averages exactly what enlarging should.
readers::Raster areaScaled(const QImage& image, int width, int height) {
  if (image.isNull() || width <= 0 || height <= 0) return {};
  const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
  const int repeatX = ceilDiv(width, source.width());
  const int repeatY = ceilDiv(height, source.height());
  const int repeatedWidth = source.width() * repeatX;
  const auto kind = source.hasAlphaChannel() ? readers::PixelKind::Alpha : readers::PixelKind::Opaque;
  auto builder = readers::RasterBuilder::create(repeatedWidth, source.height() * repeatY, kind,
                                                readers::ReducedSize{width, height});
  if (!builder) return {};
  std::vector<std::uint32_t> repeated(repeatX > 1 ? static_cast<std::size_t>(repeatedWidth) : 0);
  for (int y = 0; y < source.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
    if (repeatX > 1) {
      for (int x = 0; x < source.width(); ++x)
        std::fill_n(repeated.begin() + static_cast<std::ptrdiff_t>(x) * repeatX, repeatX, line[x]);
      line = repeated.data();
    }
    for (int i = 0; i < repeatY; ++i) builder->put(y * repeatY + i, line, repeatedWidth);
  }
  readers::Raster scaled = std::move(*builder).finish();
  // Unreduced pixels come back as they were put: a transparent one keeps
  // whatever colour it had, where a reduced one is all zero.
  if (scaled.kind != readers::PixelKind::Opaque)
    for (std::uint32_t& pixel : scaled.argb)
      if (pixel >> 24 == 0) pixel = 0;
  return scaled;
}

icon::AlphaImage alphaIconImage(const Picture& picture, int side, bool keepProportions) {
  const int width = picture.size().width();
  const int height = picture.size().height();
  if (width <= 0 || height <= 0 || side <= 0) return {};
  int drawnWidth = side;
  int drawnHeight = side;
  if (keepProportions && width > height)
    drawnHeight = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * side / width)));
  else if (keepProportions && height > width)
    drawnWidth = std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * side / height)));
  const readers::Raster drawn = areaScaled(picture.image, drawnWidth, drawnHeight);
  if (drawn.argb.empty()) return {};

  icon::AlphaImage result{side, icon::Bytes(icon::alphaColourLength(side), 0)};
  const int left = (side - drawnWidth) / 2;
  const int top = (side - drawnHeight) / 2;
  for (int y = 0; y < drawnHeight; ++y) {
    std::uint8_t* out =
        result.bgra.data() + static_cast<std::size_t>(top + y) * icon::alphaRowStride(side) + 4 * static_cast<std::size_t>(left);
    for (int x = 0; x < drawnWidth; ++x, out += 4) {
      const std::uint32_t argb = drawn.pixel(x, y);
      out[0] = static_cast<std::uint8_t>(argb);
      out[1] = static_cast<std::uint8_t>(argb >> 8);
      out[2] = static_cast<std::uint8_t>(argb >> 16);
      out[3] = static_cast<std::uint8_t>(argb >> 24);
    }
  }
  return result;
}

}  // namespace toolkit
