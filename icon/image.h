#pragma once
// The icon model: an icon is a list of square images, each with straight
// BGRA pixels and the way the icon file keeps it. The file writer and reader
// (icon_file.h), the conversion and the edit window all share it; no layer
// keeps an image of its own in another form.

#include <compare>
#include <cstdint>
#include <vector>

#include "icon/cells.h"
#include "icon/types.h"

namespace icon {

inline constexpr int largestImageSide = 256;

// How an icon file keeps an image.
enum class Storage {
  colour24WithMask,  // 24-bit colour and a 1-bit AND mask: alpha 0 or 255 only
  colour32WithMask,  // 32-bit colour with straight alpha, and an AND mask set where alpha is 0
  png,               // an 8-bit RGBA PNG
};

struct Pixel {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t alpha = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

struct Image {
  int side = 0;  // 1 to largestImageSide
  Storage storage = Storage::colour32WithMask;
  // side * side pixels, top row first, 4 bytes each: blue, green, red and
  // straight (not premultiplied) alpha.
  Bytes bgra;
  friend bool operator==(const Image&, const Image&) = default;
};

// A side no icon file can hold gives an empty image.
Image blankImage(int side, Storage storage);  // every pixel transparent black
// Whether the side is 1 to 256 and the pixels fill it exactly.
bool isValid(const Image& image);
bool contains(const Image& image, Cell cell);
// The cell must lie in the image.
Pixel pixelAt(const Image& image, Cell cell);
void setPixel(Image& image, Cell cell, Pixel pixel);

struct Icon {
  std::vector<Image> images;  // in the order of the file's directory
  // The first image of that side, or null.
  const Image* find(int side) const;
  Image* find(int side);
  friend bool operator==(const Icon&, const Icon&) = default;
};

}  // namespace icon
