#pragma once
// From decoded pictures to the output icon, and the edit window's working
// icons back into it. Nothing here knows a widget: the main window only shows
// what comes out, and the benchmark and the tests call the same functions.

#include <optional>
#include <vector>

#include "icon/layout.h"
#include "icon/types.h"
#include "toolkit/picture.h"

namespace convert {

struct Options {
  // Drawn whole and centred, scaled to fit the square; the margins are
  // transparent. Otherwise the picture is stretched to the square.
  bool keepProportions = false;
};

// One image of an icon, as its file format keeps it: colour rows and one
// alpha byte a pixel, both bottom row first. Formats with a 1-bit mask keep
// alpha 0 or 255 only, with black colour bytes wherever it is 0.
struct Image {
  icon::Size size;
  icon::Bytes pixelBlock;  // blue, green, red
  icon::Bytes alpha;
};

struct Icon {
  icon::Bytes file;
  std::vector<Image> images;  // in the order of the file's directory
};

// The pictures the images are made from: the first for the file's first
// image, the second, when there is one, for every other.
struct Pictures {
  toolkit::PictureRef first;
  toolkit::PictureRef second;
};

// Nothing when there is no first picture.
std::optional<Icon> convert(icon::Layout layout, const Pictures& pictures, Options options);

// Where alpha is below this after resizing, a 1-bit mask makes the pixel transparent.
inline constexpr int opaqueFrom = 128;

// The 1-bit mask rows of an image, bottom row first: set where alpha is 0.
icon::Bytes transparencyMask(const Image& image);

// The output icon once the edit window's working icons are kept: a single
// image icon becomes the working icon of its size, a two-image icon takes the
// image data of both and keeps its header and directory. Nothing when the
// icons do not fit the layout.
std::optional<icon::Bytes> commit(icon::Layout layout, const icon::Bytes& outputIcon, const icon::Bytes& working16,
                                  const icon::Bytes& working32);

}  // namespace convert
