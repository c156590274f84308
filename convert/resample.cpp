#include "convert/resample.h"

#include <algorithm>
#include <array>
#include <limits>

namespace convert {
namespace {

// Lengths are counted in units that make both grids whole: along a side of
// `source` picture pixels made `target` pixels, a picture pixel is `target`
// units long and a new pixel `source` units.
struct Axis {
  std::int64_t source;
  std::int64_t target;
};

// How much of picture pixel s new pixel i covers.
std::int64_t overlap(Axis axis, std::int64_t s, std::int64_t i) {
  const std::int64_t from = std::max(s * axis.target, i * axis.source);
  const std::int64_t to = std::min((s + 1) * axis.target, (i + 1) * axis.source);
  return std::max<std::int64_t>(0, to - from);
}

// What new pixel i takes of a row, from the row's running sums: prefix[s]
// holds the sums of the pixels before s, and the share is the sum of
// weight[k] * prefix[at[k]]. A whole pixel s counts `target` units and is
// prefix[s + 1] - prefix[s]; the first and last pixels a new pixel touches
// count only the units it covers. Terms wrap but the total does not, so
// unsigned arithmetic of any width that holds the total gives it exactly.
template <typename Lane>
struct Share {
  std::array<std::size_t, 4> at;
  std::array<Lane, 4> weight;
};

template <typename Lane>
Share<Lane> shareOf(Axis axis, std::int64_t i) {
  const std::int64_t from = i * axis.source, to = (i + 1) * axis.source;
  const std::int64_t first = from / axis.target, last = (to - 1) / axis.target;
  const auto index = [](std::int64_t s) { return static_cast<std::size_t>(s); };
  const auto weight = [](std::int64_t w) { return static_cast<Lane>(w); };
  if (first == last)
    return {{index(first), index(first + 1), index(first), index(first)},
            {weight(-axis.source), weight(axis.source), 0, 0}};
  const std::int64_t firstUnits = (first + 1) * axis.target - from, lastUnits = to - last * axis.target;
  return {{index(first), index(first + 1), index(last), index(last + 1)},
          {weight(-firstUnits), weight(firstUnits - axis.target), weight(axis.target - lastUnits), weight(lastUnits)}};
}

// One size being made: each new pixel's share of a row, the row the current
// picture row lends it, and its pixels' sums so far. 4 numbers a pixel: alpha,
// then red, green and blue each times alpha.
template <typename Lane>
struct Target {
  Axis across;
  Axis down;
  std::vector<Share<Lane>> shares;
  std::vector<Lane> row;
  std::vector<std::uint64_t> sums;  // top row first
};

// Rounded half up: alpha over the whole area, colour over the alpha lent.
template <typename Lane>
Pixels finish(const Target<Lane>& target) {
  const auto width = static_cast<int>(target.across.target), height = static_cast<int>(target.down.target);
  Pixels result{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)};
  const auto area = static_cast<std::uint64_t>(target.across.source * target.down.source);
  for (std::size_t p = 0; p < result.argb.size(); ++p) {
    const std::uint64_t* sums = &target.sums[4 * p];
    const std::uint64_t alpha = (sums[0] + area / 2) / area;
    if (alpha == 0) continue;
    const auto level = [&](std::uint64_t c) { return std::min<std::uint64_t>(255, (c + sums[0] / 2) / sums[0]); };
    result.argb[p] = static_cast<std::uint32_t>(alpha << 24 | level(sums[1]) << 16 | level(sums[2]) << 8 | level(sums[3]));
  }
  return result;
}

// Lane holds a row's sums: a running sum along a row and a new pixel's
// share of it are at most the row's width times 255 * 255.
template <typename Lane>
std::vector<Pixels> averages(const QImage& source, std::span<const QSize> sizes) {
  const bool hasAlpha = source.hasAlphaChannel();
  const int width = source.width();
  std::vector<Target<Lane>> targets;
  for (const QSize size : sizes) {
    Target<Lane> target{{width, size.width()},
                        {source.height(), size.height()},
                        {},
                        std::vector<Lane>(4 * static_cast<std::size_t>(size.width())),
                        std::vector<std::uint64_t>(4 * static_cast<std::size_t>(size.width()) * size.height())};
    for (int i = 0; i < size.width(); ++i) target.shares.push_back(shareOf<Lane>(target.across, i));
    targets.push_back(std::move(target));
  }
  std::vector<Lane> prefix(4 * (static_cast<std::size_t>(width) + 1), 0);
  for (int y = 0; y < source.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const Lane alpha = hasAlpha ? static_cast<Lane>(qAlpha(line[x])) : 255;
      const Lane* before = &prefix[4 * static_cast<std::size_t>(x)];
      Lane* after = &prefix[4 * (static_cast<std::size_t>(x) + 1)];
      after[0] = before[0] + alpha;
      after[1] = before[1] + alpha * static_cast<Lane>(qRed(line[x]));
      after[2] = before[2] + alpha * static_cast<Lane>(qGreen(line[x]));
      after[3] = before[3] + alpha * static_cast<Lane>(qBlue(line[x]));
    }
    for (Target<Lane>& target : targets) {
      Lane* out = target.row.data();
      for (const Share<Lane>& share : target.shares) {
        for (std::size_t c = 0; c < 4; ++c)
          out[c] = share.weight[0] * prefix[4 * share.at[0] + c] + share.weight[1] * prefix[4 * share.at[1] + c] +
                   share.weight[2] * prefix[4 * share.at[2] + c] + share.weight[3] * prefix[4 * share.at[3] + c];
        out += 4;
      }
      // The new rows picture row y lies over, each taking its share.
      const std::int64_t first = y * target.down.target / target.down.source;
      const std::int64_t last = ((y + 1) * target.down.target - 1) / target.down.source;
      for (std::int64_t j = first; j <= last; ++j) {
        const auto weight = static_cast<std::uint64_t>(overlap(target.down, y, j));
        std::uint64_t* sums = &target.sums[4 * static_cast<std::size_t>(j * target.across.target)];
        for (std::size_t k = 0; k < target.row.size(); ++k) sums[k] += weight * target.row[k];
      }
    }
  }
  std::vector<Pixels> results;
  for (const Target<Lane>& target : targets) results.push_back(finish(target));
  return results;
}

}  // namespace

std::vector<Pixels> areaAverages(const QImage& picture, std::span<const QSize> sizes) {
  if (picture.isNull() || std::ranges::any_of(sizes, [](QSize size) { return size.isEmpty(); })) {
    std::vector<Pixels> results;
    for (const QSize size : sizes)
      results.push_back({std::max(size.width(), 0), std::max(size.height(), 0),
                         std::vector<std::uint32_t>(static_cast<std::size_t>(std::max(size.width(), 0)) *
                                                    static_cast<std::size_t>(std::max(size.height(), 0)), 0)});
    return results;
  }
  const QImage source = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
  constexpr std::uint64_t mostLent = 255 * 255;
  return static_cast<std::uint64_t>(source.width()) * mostLent <= std::numeric_limits<std::uint32_t>::max()
             ? averages<std::uint32_t>(source, sizes)
             : averages<std::uint64_t>(source, sizes);
}

Pixels areaAverage(const QImage& picture, int width, int height) {
  const QSize size(width, height);
  return std::move(areaAverages(picture, {&size, 1}).front());
}

}  // namespace convert
