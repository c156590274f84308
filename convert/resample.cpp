#include "convert/resample.h"

#include <algorithm>

#include "readers/reduce.h"

namespace convert {
namespace {

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

// The readers' reducing area average does it all: enlarging a side by a
// whole factor k, each pixel repeated k times, covers every new pixel's area
// with the same picture pixels in the same proportions as before, so
// repeating each pixel until the picture is at least the new size and then
// reducing averages exactly what enlarging should.
Pixels areaAverage(const QImage& picture, int width, int height) {
  Pixels result{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(std::max(width, 0)) *
                                                          static_cast<std::size_t>(std::max(height, 0)), 0)};
  if (picture.isNull() || width <= 0 || height <= 0) return result;
  const QImage source = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
  const int repeatX = ceilDiv(width, source.width());
  const int repeatY = ceilDiv(height, source.height());
  const int repeatedWidth = source.width() * repeatX;
  const auto kind = source.hasAlphaChannel() ? readers::PixelKind::Alpha : readers::PixelKind::Opaque;
  auto builder = readers::RasterBuilder::create(repeatedWidth, source.height() * repeatY, kind,
                                                readers::ReducedSize{width, height});
  if (!builder) return result;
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
  result.argb = std::move(*builder).finish().argb;
  // Pixels that were not reduced come back as they were put: a transparent
  // one keeps whatever colour it had, where a reduced one is all zero.
  if (kind != readers::PixelKind::Opaque)
    for (std::uint32_t& pixel : result.argb)
      if (pixel >> 24 == 0) pixel = 0;
  return result;
}

}  // namespace convert
