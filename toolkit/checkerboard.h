#pragma once
// The one look of a transparent pixel wherever the program shows an icon: a
// two-tone grey checkerboard, so it is never taken for a colour. Display
// only: no colour grid or icon byte ever holds these tones.

#include "icon/types.h"

namespace toolkit {

inline constexpr int checkerSquare = 4;
inline constexpr icon::Colour checkerLight = icon::rgb(204, 204, 204);
inline constexpr icon::Colour checkerDark = icon::rgb(153, 153, 153);

// The tone under pixel (x, y) of a drawing area: squares counted from its
// top-left corner, so neighbouring cells and pixels continue one pattern.
constexpr icon::Colour checkerboardAt(int x, int y) {
  return (x / checkerSquare + y / checkerSquare) % 2 == 0 ? checkerLight : checkerDark;
}

// A colour of the given straight alpha seen over the checkerboard at (x, y):
// a partly transparent pixel looks partly transparent.
constexpr icon::Colour overCheckerboard(icon::Colour colour, std::uint8_t alpha, int x, int y) {
  const icon::Colour under = checkerboardAt(x, y);
  const auto mix = [&](std::uint8_t top, std::uint8_t bottom) {
    return static_cast<std::uint8_t>((top * alpha + bottom * (255 - alpha) + 127) / 255);
  };
  return icon::rgb(mix(icon::redOf(colour), icon::redOf(under)), mix(icon::greenOf(colour), icon::greenOf(under)),
                   mix(icon::blueOf(colour), icon::blueOf(under)));
}

}  // namespace toolkit
