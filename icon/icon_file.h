#pragma once
// The .ico file of any icon, and any .ico or .cur file back into an icon.

#include <optional>

#include "icon/image.h"
#include "readers/raster.h"

namespace icon {

// The file of an icon: its directory in the order of the list; the PNG
// images' data first after the directory, then the bitmaps' in list order
// (GdkPixbuf reads ahead over larger entries and loses its place after a
// PNG). A colour24WithMask image sets its mask bit where alpha is below 128;
// every image keeps its colour bytes as they are, alpha 0 included, so an
// icon read and written again keeps every pixel. Nothing when the list is
// empty or an image is not valid or its PNG cannot be made.
std::optional<Bytes> writeIconFile(const Icon& icon);

// Every square image of an icon or cursor file, in directory order: bitmaps
// of 1, 4, 8, 24 and 32 bits (24-bit and lower kept as colour24WithMask,
// 32-bit with or without an AND mask as colour32WithMask) and PNG images.
// Entries that are not square or larger than 256 pixels are skipped: the
// model has no place for them; so is an entry that cannot be decoded or whose
// data overlaps an earlier entry's (no icon writer shares data). A
// 32-bit image whose alpha bytes are all 0 is read by its mask, as other
// readers do: opaque where it is clear. Below 32 bits a masked pixel is
// transparent black; every other pixel keeps its colour bytes, alpha 0
// included, so an icon read and written is read back the same. Refused,
// with a reason for the programmer, when the file is not an icon or cursor or
// holds no image that can be read.
readers::Result<Icon> readIconFile(readers::ByteView bytes);

}  // namespace icon
