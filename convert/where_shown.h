#pragma once
// Where Windows, or a browser, shows an icon, and which of its images it
// takes there: the pixel size of each place at each display scale, and the
// image of exactly that size, else the next larger one scaled down, else the
// largest scaled up.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "convert/format.h"
#include "icon/image.h"

namespace convert {

// A row of the table: where the icon is shown, and its size in pixels at
// each scale of the table, in the table's order.
struct ShownPlace {
  std::string name;  // Chinese, as the preview labels the row
  std::vector<int> pixels;
};

struct ShownTable {
  std::vector<int> scales;  // in percent, smallest first
  std::vector<ShownPlace> places;
};

// The places a format's icon is made for: the desktop's for multiSize and
// the classic formats, a browser's for favicon.
ShownTable whereShown(Format format);

// The image drawn at a size, and whether it is scaled to get there.
struct ShownImage {
  std::size_t index;  // in icon.images
  bool scaled;        // true unless its side is the size
};

// Which valid image of the icon is drawn `pixels` wide; nothing for an icon
// without a valid image.
std::optional<ShownImage> imageShownAt(const icon::Icon& icon, int pixels);

}  // namespace convert
