/*
 * Maps EXIF orientation to an Orientation and places a picture's stored rows into an upright
 * RasterBuilder. exifOrientation reads a TIFF block (byte order, version 42, first directory) and
 * looks for the orientation tag. OrientedRows takes rows in stored order and sends each one to an
 * upright row or column of the builder, reversed where the orientation mirrors it.
 */
#include "readers/orientation.h"

#include <algorithm>

#include "readers/common.h"

namespace readers {

// Zero and anything above 8 give TopLeft.
Orientation orientationOf(unsigned value) {
  return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::TopLeft;
}

Orientation exifOrientation(ByteView block) {
  constexpr std::uint16_t orientationTag = 0x0112;
  constexpr std::uint16_t shortType = 3;
  constexpr std::size_t entrySize = 12;
  ByteCursor in(block);
  const std::uint16_t order = in.u16();
  // Both byte-order marks read the same in either order, so the default cursor can test them.
  if (!in.ok() || (order != 0x4949 && order != 0x4D4D)) return Orientation::TopLeft;
  in = ByteCursor(block, order == 0x4D4D ? ByteOrder::Big : ByteOrder::Little);
  const std::uint16_t version = in.skip(2).u16();
  const std::uint32_t directory = in.u32();
  // The directory offset counts from the start of the block, so the offset-to-directory field is
  // skipped by seeking.
  const std::uint16_t count = in.seek(directory).u16();
  if (!in.ok() || version != 42) return Orientation::TopLeft;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint16_t tag = in.u16();
    const std::uint16_t type = in.u16();
    const std::uint32_t values = in.u32();
    const std::uint16_t value = in.u16();  // a single SHORT sits first in the value field
    in.skip(entrySize - 10);
    if (!in.ok()) break;
    // The first orientation tag decides: a wrong type or a count other than 1 gives TopLeft, and
    // no later entry is looked at.
    if (tag == orientationTag) return type == shortType && values == 1 ? orientationOf(value) : Orientation::TopLeft;
  }
  return Orientation::TopLeft;
}

// For orientations 5 to 8 a stored row fills an upright column, so the stored sides are the
// upright ones swapped.
OrientedRows::OrientedRows(Orientation o, RasterBuilder& upright) : orientation_(o), upright_(upright) {
  const bool swapped = swapsSides(o);
  storedWidth_ = swapped ? upright.height() : upright.width();
  storedHeight_ = swapped ? upright.width() : upright.height();
}

void OrientedRows::put(int y, std::uint32_t* pixels, int count, int firstX) {
  // A run that does not fit inside the stored size is dropped whole.
  if (count <= 0 || y < 0 || y >= storedHeight_ || firstX < 0 || count > storedWidth_ - firstX) return;
  const int lastX = firstX + count - 1;
  // Stored x runs along an upright row (1 to 4) or down an upright column
  // (5 to 8), forwards or backwards.
  bool backwards = false;
  int line = y;  // the upright row or column the stored row lands on
  switch (orientation_) {
    case Orientation::TopLeft: break;
    case Orientation::TopRight: backwards = true; break;
    case Orientation::BottomRight: backwards = true; line = storedHeight_ - 1 - y; break;
    case Orientation::BottomLeft: line = storedHeight_ - 1 - y; break;
    case Orientation::LeftTop: break;
    case Orientation::RightTop: line = storedHeight_ - 1 - y; break;
    case Orientation::RightBottom: backwards = true; line = storedHeight_ - 1 - y; break;
    case Orientation::LeftBottom: backwards = true; break;
  }
  // For example, storedWidth 10, firstX 2 and count 3 give lastX 4, so first is 5 and the reversed
  // run covers 5 to 7.
  const int first = backwards ? storedWidth_ - 1 - lastX : firstX;
  // The caller's buffer is reversed in place.
  if (backwards) std::reverse(pixels, pixels + count);
  if (swapsSides(orientation_))
    upright_.putColumn(line, pixels, count, first);
  else
    upright_.put(line, pixels, count, first);
}

}  // namespace readers
