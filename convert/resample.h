#pragma once
// Resizing a picture by area averaging, in both directions: each new pixel
// is the average of the picture area it covers, weighted by how much of each
// picture pixel it covers and by that pixel's alpha.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <span>
#include <vector>

namespace convert {

// Straight-alpha 0xAARRGGBB pixels, top row first.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

// At a whole enlarging factor every picture pixel becomes a block of equal
// pixels; otherwise only the pixels that straddle picture pixels are mixed.
// Colours are averaged weighted by alpha, so fully transparent pixels lend
// no colour to their neighbours; a pixel that ends fully transparent is 0.
Pixels areaAverage(const QImage& picture, int width, int height);

// The same at several sizes, in one pass over the picture's rows: each row's
// running sums are taken once and every size takes its share of them, so a
// further size costs about its own pixels, not the picture's.
std::vector<Pixels> areaAverages(const QImage& picture, std::span<const QSize> sizes);

}  // namespace convert
