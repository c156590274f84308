#pragma once
// PNG encoding of an icon image, for the 256-pixel image of the multi-size
// icon. Plain C++ over bytes, like the readers; libpng does the work.

#include <optional>

#include "icon/multi_size.h"

namespace toolkit {

// An 8-bit RGBA PNG of the image, straight alpha as PNG keeps it. Nothing
// when the image's bytes do not match its side or libpng fails.
std::optional<icon::Bytes> encodePng(const icon::AlphaImage& image);

}  // namespace toolkit
