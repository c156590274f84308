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

}  // namespace toolkit
