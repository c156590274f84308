#pragma once
// Pictures the right way up: the orientation a camera or scanner records
// (EXIF's and TIFF's Orientation, values 1 to 8), and the placing of rows as
// stored into the upright picture while they are decoded, so no second copy
// of the picture is ever made.

#include <cstdint>

#include "readers/raster.h"
#include "readers/reduce.h"

namespace readers {

// Where the stored first row and first column are when the picture is
// upright, by its Orientation value.
enum class Orientation : std::uint8_t {
  TopLeft = 1,      // as stored
  TopRight = 2,     // mirrored left to right
  BottomRight = 3,  // turned half round
  BottomLeft = 4,   // mirrored top to bottom
  LeftTop = 5,      // rows and columns swapped (mirrored on the main diagonal)
  RightTop = 6,     // stored rows become columns, right to left: turned a quarter clockwise
  RightBottom = 7,  // mirrored on the other diagonal
  LeftBottom = 8,   // turned a quarter anticlockwise
};

// A value of 1 to 8 as its Orientation; anything else is TopLeft.
Orientation orientationOf(unsigned value);

// True for 5 to 8, whose upright width is the stored height.
constexpr bool swapsSides(Orientation o) { return static_cast<unsigned>(o) >= 5; }

// The Orientation tag (0x0112) of the first directory of an EXIF block, which
// is laid out as a TIFF file: "II*\0" or "MM\0*", then the directories. The
// block is what follows "Exif\0\0" in a JPEG's APP1 segment, PNG's eXIf chunk
// as a whole, or the EXIF item of a HEIF file after its offset field.
// TopLeft when there is none or the block is damaged: a damaged EXIF block
// never costs the picture.
Orientation exifOrientation(ByteView block);

// Receives the rows of a picture as stored and puts them where they belong
// in the upright picture, which `upright` collects. Create the builder with
// the upright size: uprightSize() of the stored one.
class OrientedRows {
 public:
  struct Size {
    int width = 0;
    int height = 0;
  };
  static Size uprightSize(Orientation o, int storedWidth, int storedHeight) {
    return swapsSides(o) ? Size{storedHeight, storedWidth} : Size{storedWidth, storedHeight};
  }

  OrientedRows(Orientation o, RasterBuilder& upright);

  int storedWidth() const { return storedWidth_; }
  int storedHeight() const { return storedHeight_; }

  // Pixels x = firstX .. firstX + count - 1 of stored row y. `pixels` may be
  // reordered in place. A call reaching outside the stored picture is
  // dropped, as RasterBuilder::put drops it.
  void put(int y, std::uint32_t* pixels, int count, int firstX = 0);

 private:
  Orientation orientation_;
  RasterBuilder& upright_;
  int storedWidth_ = 0;
  int storedHeight_ = 0;
};

}  // namespace readers
