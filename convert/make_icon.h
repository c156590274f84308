#pragma once
// From pictures to an icon of the model, for every format. Nothing here
// knows a widget: the main window shows what comes out, and the benchmarks
// and the tests call the same functions.

#include <cstddef>
#include <optional>
#include <span>

#include "convert/format.h"
#include "icon/image.h"
#include "toolkit/picture.h"

namespace convert {

struct Options {
  // Drawn whole and centred, scaled to fit the square; the margins are
  // transparent. Otherwise the picture is stretched to the square.
  bool keepProportions = false;
};

// Why no icon was made; the window says it in a message box.
enum class Failure {
  noPicture,       // no picture was given
  unreadable,      // a picture could not be read again with the detail the format needs
  drawingRefused,  // a drawing could not be drawn at a size the format needs
  notWritable,     // the images make no icon file (a PNG could not be encoded)
};

struct Conversion {
  std::optional<icon::Icon> icon;
  Failure failure = Failure::noPicture;  // why, when there is no icon
};

// The icon of a format from the pictures given for it. The classic formats
// make their first image from the first picture and every other from the
// second, when there is one. multiSize and favicon make each size from the
// picture pictureForSide chooses, an icon or cursor file counting as each of
// its images: a picture of exactly the size is taken pixel for pixel.
Conversion makeIcon(Format format, std::span<const toolkit::PictureBytes> pictures, Options options);

// A picture as the rule below sees it: its longer side, and whether it is a
// drawing, which counts as larger than every size.
struct Candidate {
  int side = 0;
  bool drawing = false;
};

// The picture drawn for a size: one of exactly that side, else the smallest
// larger one, else the largest; among equals the first. `candidates` must
// not be empty.
std::size_t pictureForSide(std::span<const Candidate> candidates, int side);

// Whether the icon is one the format makes: the format's sides and storage,
// in its order. The edit window opens only on such an icon.
bool fitsFormat(const icon::Icon& icon, Format format);

}  // namespace convert
