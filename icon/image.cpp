/*
 * Keeps pixels row by row from the top, four bytes each, at (row * side + column) * 4. contains
 * checks both the side and the buffer's real length, while pixelAt and setPixel index without
 * checks and rely on the caller having asked contains.
 */
#include "icon/image.h"

#include <utility>

namespace icon {
namespace {

constexpr std::size_t bytesPerPixel = 4;

std::size_t pixelCount(int side) { return static_cast<std::size_t>(side) * static_cast<std::size_t>(side); }

std::size_t offsetOf(const Image& image, Cell cell) {
  return (static_cast<std::size_t>(cell.row) * static_cast<std::size_t>(image.side) +
          static_cast<std::size_t>(cell.column)) *
         bytesPerPixel;
}

}  // namespace

Image blankImage(int side, Storage storage) {
  // An out-of-range side gives side 0 with no bytes, which isValid refuses.
  if (side < 1 || side > largestImageSide) return Image{0, storage, {}};
  return Image{side, storage, Bytes(pixelCount(side) * bytesPerPixel, 0)};
}

bool isValid(const Image& image) {
  return image.side >= 1 && image.side <= largestImageSide && image.bgra.size() == pixelCount(image.side) * bytesPerPixel;
}

// Also false for a cell an image too short for its side cannot hold, so no
// operation ever reaches outside the pixels.
bool contains(const Image& image, Cell cell) {
  // The offset test catches a buffer shorter than side * side * 4: with side 2 and 8 bytes, row 0
  // fits (offsets 0 and 4), but row 1 would need bytes 8 to 11 and is refused.
  return cell.column >= 0 && cell.row >= 0 && cell.column < image.side && cell.row < image.side &&
         offsetOf(image, cell) + bytesPerPixel <= image.bgra.size();
}

Pixel pixelAt(const Image& image, Cell cell) {
  const std::uint8_t* p = image.bgra.data() + offsetOf(image, cell);
  return {p[0], p[1], p[2], p[3]};
}

void setPixel(Image& image, Cell cell, Pixel pixel) {
  std::uint8_t* p = image.bgra.data() + offsetOf(image, cell);
  p[0] = pixel.blue;
  p[1] = pixel.green;
  p[2] = pixel.red;
  p[3] = pixel.alpha;
}

const Image* Icon::find(int side) const {
  for (const Image& image : images)
    if (image.side == side) return &image;
  return nullptr;
}

Image* Icon::find(int side) {
  // The non-const find reuses the const search; the image it returns belongs to this non-const
  // icon.
  return const_cast<Image*>(std::as_const(*this).find(side));
}

}  // namespace icon
