#include "convert/where_shown.h"

namespace convert {

ShownTable whereShown(Format format) {
  // Microsoft's icon scaling table for app icons, and a browser's tab and a
  // site shortcut on the desktop for a favicon.
  if (format == Format::favicon)
    return {{100, 150, 200}, {{"浏览器标签", {16, 24, 32}}, {"网站快捷方式", {48, 72, 96}}}};
  return {{100, 125, 150, 200, 250, 300, 400},
          {{"标题栏和菜单", {16, 20, 24, 32, 40, 48, 64}},
           {"任务栏", {24, 30, 36, 48, 60, 72, 96}},
           {"开始菜单", {32, 40, 48, 64, 80, 96, 256}}}};
}

std::optional<ShownImage> imageShownAt(const icon::Icon& icon, int pixels) {
  std::optional<std::size_t> larger;   // the smallest side above pixels
  std::optional<std::size_t> largest;
  for (std::size_t index = 0; index < icon.images.size(); ++index) {
    const icon::Image& image = icon.images[index];
    if (!icon::isValid(image)) continue;
    if (image.side == pixels) return ShownImage{index, false};
    if (image.side > pixels && (!larger || image.side < icon.images[*larger].side)) larger = index;
    if (!largest || image.side > icon.images[*largest].side) largest = index;
  }
  if (larger) return ShownImage{*larger, true};
  if (largest) return ShownImage{*largest, true};
  return std::nullopt;
}

}  // namespace convert
