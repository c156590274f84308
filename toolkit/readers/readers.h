#pragma once
// Picture readers, one per file format, and the sniffing entry point the
// toolkit calls. See raster.h for the contract every reader keeps.

#include "toolkit/readers/raster.h"

namespace readers {

enum class Format { Unknown, Bmp, Jpeg, Icon, Cursor, Gif, Pcx, Png, Tiff, Webp, Svg, Heif };

// Recognises the format from the first bytes only.
Format sniff(ByteView bytes);

// BMP, PCX, GIF, PNG and TIFF: minSide > 0 has a larger picture
// area-averaged while it is decoded, to the size reducedSize() gives
// (reduce.h).
std::optional<Raster> readBmp(ByteView bytes, int minSide = 0);
// Icons (type 1) and cursors (type 2). Takes the first image whose width
// byte is 32 and colour-count byte at least 16, else the last image. minSide
// applies to a PNG image only.
std::optional<Raster> readIcon(ByteView bytes, int minSide = 0);
std::optional<Raster> readPcx(ByteView bytes, int minSide = 0);
std::optional<Raster> readGif(ByteView bytes, int minSide = 0);
// JPEG decodes at a reduced DCT scale, as long as both sides stay at least
// minSide (or the full size when that is smaller).
std::optional<Raster> readJpeg(ByteView bytes, int minSide = 0);
std::optional<Raster> readPng(ByteView bytes, int minSide = 0);
std::optional<Raster> readTiff(ByteView bytes, int minSide = 0);
// WebP: a still picture or an animation's first frame, reduced while decoded
// like the readers above.
std::optional<Raster> readWebp(ByteView bytes, int minSide = 0);
// HEIC and AVIF: the primary image, or the file's smallest thumbnail whose
// sides are both at least minSide; then reduced like the readers above.
std::optional<Raster> readHeif(ByteView bytes, int minSide = 0);
// SVG at its own size (its width and height, else its viewBox), or smaller
// with its shorter side at minSide when both are larger. Nothing when the document claims more than
// maxSide, refers to nothing it can be drawn at, or takes too long or too
// much memory to draw.
std::optional<Raster> readSvg(ByteView bytes, int minSide = 0);
// The same document squeezed into exactly width x height, as a picture is
// when it is drawn at another size: what makes icons from SVG crisp.
std::optional<Raster> renderSvg(ByteView bytes, int width, int height);

// Sniffs the format and calls its reader.
std::optional<Raster> readPicture(ByteView bytes, int minSide = 0);

}  // namespace readers
