// BMP reader: a file header around the DIB that dib.h decodes.
//
// Accepts: "BM" files with a 12 (core), 40, 52, 56, 108 or 124-byte info
// header; BI_RGB at 1, 4, 8, 16 (5-5-5), 24 and 32 bits; BI_BITFIELDS at 16
// and 32 bits when each of the red, green and blue masks is contiguous, at most
// 8 bits wide and disjoint from the others; bottom-up (positive height) and
// top-down (negative height) rows. 32-bit BI_RGB pixels are read as opaque:
// their fourth byte is ignored, since most such BMPs leave it 0. A header
// with the alpha mask FF000000 over plain B, G, R masks makes it the alpha,
// unless every alpha byte is 0.
//
// Refuses: RLE, JPEG and PNG compression; planes other than 1; other bit
// counts; colours-used above 2^bits; a palette index not below the palette
// size; width <= 0; height 0 or INT_MIN; pixel data starting inside the
// headers or past the end; pixel data shorter than stride x height (the last
// row's padding included); sizes acceptableSize refuses.
//
// A core header has no colours-used field: its table holds 2^bits entries of
// 3 bytes, or fewer when the pixel data starts sooner.

#include <algorithm>
#include <climits>

#include "readers/dib.h"
#include "readers/readers.h"

namespace readers {

namespace {

// Whether any fourth byte of 32-bit pixels, which have no row padding, is set.
bool hasAlpha(ByteView pixels) {
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] != 0) return true;
  return false;
}

}  // namespace

Decoded readBmp(ByteView bytes, int minSide) {
  constexpr std::size_t fileHeaderSize = 14;
  ByteCursor in(bytes);
  const std::uint16_t magic = in.u16();
  const std::uint64_t pixelOffset = in.skip(8).u32();
  if (!in.ok() || magic != 0x4D42) return refuse("not a BMP file");
  const auto header = dib::parseHeader(bytes.subspan(fileHeaderSize));
  if (!header) return header.refusal();

  std::int64_t height = header->height;
  bool bottomUp = true;
  if (height < 0) {
    if (height == INT32_MIN) return refuse("height out of range");
    height = -height;
    bottomUp = false;
  }
  if (!readers::acceptableSize(header->width, height)) return refuse("picture size out of range");

  const std::uint64_t tableStart = fileHeaderSize + header->tableOffset;
  if (pixelOffset < tableStart || pixelOffset > bytes.size()) return refuse("pixel data offset out of range");

  std::uint32_t entries = dib::paletteEntries(*header);
  if (header->size == dib::coreHeaderSize)
    entries = static_cast<std::uint32_t>(std::min<std::uint64_t>(entries, (pixelOffset - tableStart) / 3));
  const auto palette = dib::readPalette(bytes, tableStart, entries, header->entrySize);
  if (!palette) return palette.refusal();

  const std::uint64_t need = dib::rowStride(header->width, header->bitCount) * static_cast<std::uint64_t>(height);
  if (!dataCanFill(bytes.size() - pixelOffset, 1, need)) return refuse("truncated pixel data");

  const ByteView pixels = bytes.subspan(static_cast<std::size_t>(pixelOffset));
  const bool alpha = header->plainBgrx && header->alphaMask == dib::fourthByteAlpha &&
                     hasAlpha(pixels.first(static_cast<std::size_t>(need)));
  auto builder = RasterBuilder::create(static_cast<int>(header->width), static_cast<int>(height),
                                       alpha ? PixelKind::Alpha : PixelKind::Opaque, minSide);
  if (!builder) return refuse("picture size out of range");
  const Status decoded = dib::decodePixels(*header, *palette, bottomUp, pixels, alpha, *builder);
  if (!decoded) return decoded.refusal();
  return std::move(*builder).finish();
}

}  // namespace readers
