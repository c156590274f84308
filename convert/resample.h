#pragma once
// Resizing a picture by area averaging, in both directions: each new pixel
// is the average of the picture area it covers, weighted by how much of each
// picture pixel it covers and by that pixel's alpha.

#include <QImage>
#include <cstdint>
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
// no colour to their neighbours.
Pixels areaAverage(const QImage& picture, int width, int height);

}  // namespace convert
