#pragma once
// Picture readers, one per file format, and the sniffing entry point the
// toolkit calls.
//
// The contract every reader keeps (raster.h): the whole file comes in as
// bytes and is treated as hostile; the result is a Decoded, holding either a
// Raster or a Refusal with a short English reason for the programmer
// (`if (!r) log(r.reason())`). The user is only ever told that the file is
// not a picture; tests assert the reason.
//
// Parts a new reader is built from (include them, do not copy them):
// - common.h: ByteCursor for header fields (either byte order, one check at
//   the end), MemoryInput behind a library's read callback, Owned<T, release>
//   for a C library's handle, dataCanFill (the claim bound: check it before
//   allocating the picture), Palette and packedIndex.
// - reduce.h: RasterBuilder takes the decoded rows in any order and reduces a
//   large picture while they arrive; every reader fills its picture through
//   it. Its full-size raster grows only as rows arrive in order.
// - orientation.h: the EXIF orientation of a TIFF-structured block
//   (exifOrientation), and OrientedRows, which puts rows as stored into a
//   RasterBuilder of the upright picture:
//     const Orientation o = exifOrientation(exifBlock);
//     const auto upright = OrientedRows::uprightSize(o, width, height);
//     auto builder = RasterBuilder::create(upright.width, upright.height, kind, minSide);
//     OrientedRows rows(o, *builder);
//     rows.put(y, storedRow, width);  // for each stored row, in any order
// - readers/byte_order.h: byte-order reads (le:: and be::).

#include <cstddef>
#include <span>
#include <vector>

#include "readers/raster.h"

namespace readers {

enum class Format { Unknown, Bmp, Jpeg, Icon, Cursor, Gif, Pcx, Png, Tiff, Webp, Svg, Heif };

// Recognises the format from the first bytes only.
Format sniff(ByteView bytes);

// BMP, PCX, GIF, PNG and TIFF: minSide > 0 has a larger picture
// area-averaged while it is decoded, to the size reducedSize() gives
// (reduce.h).
Decoded readBmp(ByteView bytes, int minSide = 0);
Decoded readPcx(ByteView bytes, int minSide = 0);
Decoded readGif(ByteView bytes, int minSide = 0);
// JPEG decodes at a reduced DCT scale, as long as both sides stay at least
// minSide (or the full size when that is smaller). Upright by its EXIF
// orientation.
Decoded readJpeg(ByteView bytes, int minSide = 0);
Decoded readPng(ByteView bytes, int minSide = 0);
// Upright by its Orientation tag.
Decoded readTiff(ByteView bytes, int minSide = 0);
// WebP: a still picture or an animation's first frame, reduced while decoded
// like the readers above, and upright by its EXIF orientation.
Decoded readWebp(ByteView bytes, int minSide = 0);
// HEIC, AVIF and SVG are decoded by the drawing helper, a process of its own
// with limits of its own (drawing.h): its libraries never load into this one.
//
// HEIC and AVIF: the primary image, or the file's smallest thumbnail whose
// sides are both at least minSide; then reduced like the readers above.
// Turned and cropped as the file's own properties say.
Decoded readHeif(ByteView bytes, int minSide = 0);
// SVG at its own size (its width and height, else its viewBox), or smaller
// with its shorter side at minSide when both are larger. Refused when the
// document claims more than maxSide, gives no size to draw at, or takes too
// long or too much memory to draw.
Decoded readSvg(ByteView bytes, int minSide = 0);
// The same document squeezed into exactly width x height, as a picture is
// when it is drawn at another size: what makes icons from SVG crisp.
Decoded renderSvg(ByteView bytes, int width, int height);
// The document at each of these sizes, as renderSvg draws it, in one start
// of the helper; refused whole when any size is.
struct RenderSize {
  int width = 0;
  int height = 0;
};
Result<std::vector<Raster>> renderSvgSizes(ByteView bytes, std::span<const RenderSize> sizes);

// Icons (type 1) and cursors (type 2) hold several images.
struct IconImage {
  int width = 0;   // as the image's own header says
  int height = 0;
  unsigned bitCount = 0;  // 1 to 32; a PNG image counts as 32
  std::size_t offset = 0;  // its bytes in the file
  std::size_t size = 0;
  bool isPng = false;
};
// Every image whose bytes lie in the file and whose header could be read, in
// directory order. Refused when the directory does not lie in the file, an
// entry points outside it, or no image's header can be read.
Result<std::vector<IconImage>> readIconDirectory(ByteView bytes);
// One image of the directory. minSide applies to a PNG image only.
Decoded readIconImage(ByteView bytes, const IconImage& image, int minSide = 0);
// The image that suits a picture drawn `side` pixels across: the same size,
// else the smallest larger one, else the largest; among equal sizes the most
// colours, then the first. side <= 0 picks the largest. `images` must not be
// empty. Sizes compare by the longer side.
std::size_t bestIconImage(const std::vector<IconImage>& images, int side);
// The largest image of the file (the preview's).
Decoded readIcon(ByteView bytes, int minSide = 0);

// Sniffs the format and calls its reader.
Decoded readPicture(ByteView bytes, int minSide = 0);

}  // namespace readers
