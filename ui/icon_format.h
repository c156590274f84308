#pragma once
// The icon formats and what each holds: the image sizes the windows show and
// edit, and the file layout it converts to. The main window reads the format from its radio buttons
// and hands it to the edit window when it opens.

#include <optional>

#include "icon/layout.h"
#include "toolkit/picture.h"

namespace ui {

// multiSize: 16, 24, 32, 48 and 256 pixels with full alpha, from one
// picture; the windows show and edit its 16 and 32 images.
enum class IconFormat { none, single16, single32, both, multiSize };

constexpr bool holdsImage(IconFormat format, icon::Size size) {
  switch (format) {
    case IconFormat::single16: return size == icon::Size::x16;
    case IconFormat::single32: return size == icon::Size::x32;
    case IconFormat::both:
    case IconFormat::multiSize: return true;
    case IconFormat::none: break;
  }
  return false;
}

// The least a large picture is read with for the format: the previews and
// the classic icons need twice the previews' side, the 256 image twice its own.
constexpr int pictureDetail(IconFormat format) {
  return format == IconFormat::multiSize ? 2 * toolkit::largestIconSide : 2 * toolkit::largestDrawnSide;
}

constexpr std::optional<icon::Layout> layoutOfFormat(IconFormat format) {
  switch (format) {
    case IconFormat::single16: return icon::Layout::single16;
    case IconFormat::single32: return icon::Layout::single32;
    case IconFormat::both: return icon::Layout::both;
    case IconFormat::multiSize:  // composed at run time, not from the template
    case IconFormat::none: break;
  }
  return std::nullopt;
}

}  // namespace ui
