#include "convert/resample.h"

#include <QColor>

namespace convert {
namespace {

// How much of each picture pixel one new pixel covers, along one axis, in
// units of 1/to of a picture pixel: new pixel i spans [i*from, (i+1)*from)
// and picture pixel j spans [j*to, (j+1)*to). The weights add up to `from`.
struct Span {
  int first;
  std::vector<std::int64_t> weights;
};

std::vector<Span> spans(int from, int to) {
  std::vector<Span> result(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    const std::int64_t start = static_cast<std::int64_t>(i) * from;
    const std::int64_t end = start + from;
    Span& span = result[static_cast<std::size_t>(i)];
    span.first = static_cast<int>(start / to);
    for (std::int64_t j = span.first; j * to < end; ++j)
      span.weights.push_back(std::min(end, (j + 1) * to) - std::max(start, j * to));
  }
  return result;
}

// a / b rounded half up, for non-negative a and positive b.
std::int64_t rounded(std::int64_t a, std::int64_t b) { return (2 * a + b) / (2 * b); }

}  // namespace

Pixels areaAverage(const QImage& picture, int width, int height) {
  const QImage source = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
  Pixels result{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)};
  if (source.isNull() || width <= 0 || height <= 0) return result;
  const bool hasAlpha = source.format() == QImage::Format_ARGB32;
  const std::vector<Span> columns = spans(source.width(), width);
  const std::vector<Span> rows = spans(source.height(), height);
  const std::int64_t area = static_cast<std::int64_t>(source.width()) * source.height();

  for (int y = 0; y < height; ++y) {
    const Span& rowSpan = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      const Span& columnSpan = columns[static_cast<std::size_t>(x)];
      std::int64_t alpha = 0, red = 0, green = 0, blue = 0;
      for (std::size_t r = 0; r < rowSpan.weights.size(); ++r) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(rowSpan.first + static_cast<int>(r)));
        for (std::size_t c = 0; c < columnSpan.weights.size(); ++c) {
          const QRgb pixel = line[columnSpan.first + static_cast<int>(c)];
          const std::int64_t weight = rowSpan.weights[r] * columnSpan.weights[c] * (hasAlpha ? qAlpha(pixel) : 255);
          alpha += weight;
          red += weight * qRed(pixel);
          green += weight * qGreen(pixel);
          blue += weight * qBlue(pixel);
        }
      }
      if (alpha == 0) continue;
      result.argb[static_cast<std::size_t>(y) * width + x] =
          qRgba(static_cast<int>(rounded(red, alpha)), static_cast<int>(rounded(green, alpha)),
                static_cast<int>(rounded(blue, alpha)), static_cast<int>(rounded(alpha, area)));
    }
  }
  return result;
}

}  // namespace convert
