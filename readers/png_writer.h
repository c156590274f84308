#pragma once
// PNG encoding of a square image, for the 256-pixel image of the multi-size
// icon. Plain C++ over bytes, like the readers; libpng does the work.

#include <cstdint>
#include <optional>
#include <vector>

#include "readers/raster.h"

namespace readers {

// An 8-bit RGBA PNG of a side x side image given as blue, green, red and
// straight alpha, top row first. Nothing when the bytes do not match the
// side or libpng fails.
std::optional<std::vector<std::uint8_t>> encodePng(int side, ByteView bgra);

}  // namespace readers
