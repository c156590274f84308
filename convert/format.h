#pragma once
// The icon formats the program makes, and what each holds: the images of
// its file, smallest first, and how much of a large picture must be read to
// make them. The main window, the edit window, the benchmarks and the tests
// all take a format from here.

#include <array>
#include <optional>
#include <span>

#include "icon/image.h"

namespace convert {

// single16, single32 and both: 24-bit images with a 1-bit mask, from one
// or (both) two pictures. multiSize and favicon: 32-bit images with full
// alpha (multiSize's 256 as a PNG), each size from the picture drawn for it
// among any number of pictures.
enum class Format { single16, single32, both, multiSize, favicon };

struct ImageLayout {
  int side;
  icon::Storage storage;
};

// The images of a format's file, in directory order (smallest first).
std::span<const ImageLayout> imagesOf(Format format);

// Whether the format takes any number of pictures, one for each size.
constexpr bool takesPicturePerSize(Format format) {
  return format == Format::multiSize || format == Format::favicon;
}

// The least a large picture is read with for the format: twice the largest
// side it draws, and never less than the previews need.
int pictureDetail(Format format);

}  // namespace convert
