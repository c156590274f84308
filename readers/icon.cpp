// ICO (type 1) and CUR (type 2) reader.
//
// File: see icon_file.h. Every entry must have a non-zero size and lie wholly
// inside the file after the directory (offset + size computed in 64 bits, so
// a 32-bit wrap is "past the end"); a file that fails this is truncated or
// damaged and is refused. An image is read only from its entry's bytes
// [offset, offset + size): a size field larger than the image needs is fine
// (the surplus is ignored), a size field smaller than the DIB header says the
// image needs is refused as truncated.
//
// Sizes: the directory's width and height bytes are not used; the image's own
// header (PNG's IHDR, the DIB's info header) is trusted for its size. An
// entry whose header cannot be read is left out of the choice; a file with no
// readable image is refused.
//
// Image data: PNG (starts 89 50 4E 47) goes to readPng as is, with minSide.
// Otherwise a DIB, always read at full size:
// a 40-byte or larger info header with BI_RGB compression, width > 0, height
// = 2 x icon height (odd or <= 0 refused), a colour table (colours-used
// entries, or 2^bits for 1 to 8 bits when 0), the XOR rows of 1, 4, 8, 16, 24
// or 32 bits, then the 1-bit AND mask; all rows bottom-up and padded to 4
// bytes, the AND mask included. Below 32 bits a DIB without a whole AND mask
// is refused; a 32-bit one may end after its colour rows (Pillow writes such
// icons, and other readers take them).
//
// Pixels: a 32-bit DIB with any non-zero alpha byte, or with no AND mask,
// gives straight alpha (kind Alpha) and the AND mask is ignored. Otherwise
// the AND mask decides: a clear bit gives the XOR colour with alpha 0xFF; a
// set bit gives 0x00000000 below 32 bits (transparent, colour dropped: kind
// Masked), and at 32 bits (all alpha bytes 0) the colour with alpha 0, kept
// so that an icon read and written again keeps its bytes (kind Alpha). isIcon
// is true for icons and cursors, PNG ones included.

#include <algorithm>
#include <array>
#include <optional>

#include "readers/common.h"
#include "readers/dib.h"
#include "readers/icon_file.h"
#include "readers/readers.h"

namespace readers {
namespace icon_file {

Result<Directory> readHeader(ByteView bytes) {
  ByteCursor in(bytes);
  Directory d;
  const std::uint16_t reserved = in.u16();
  d.type = in.u16();
  d.count = in.u16();
  if (!in.ok()) return refuse("truncated icon header");
  if (reserved != 0 || (d.type != iconType && d.type != cursorType)) return refuse("not an icon file");
  if (d.count == 0) return refuse("icon without images");
  d.end = headerSize + std::uint64_t{d.count} * entrySize;
  return d;
}

Result<Entry> readEntry(ByteView bytes, const Directory& directory, std::size_t i) {
  ByteCursor in(bytes);
  Entry e;
  e.size = in.seek(headerSize + i * entrySize + 8).u32();
  e.offset = in.u32();
  if (!in.ok()) return refuse("truncated icon directory");
  if (e.size == 0) return refuse("empty icon image");
  if (e.offset < directory.end) return refuse("icon image inside the directory");
  return e;
}

}  // namespace icon_file

namespace {

constexpr std::array<std::uint8_t, 4> pngStart{0x89, 0x50, 0x4E, 0x47};

bool isPng(ByteView image) { return image.size() >= 4 && std::equal(pngStart.begin(), pngStart.end(), image.begin()); }

// Width, height and bit count from the image's own header.
std::optional<IconImage> describe(ByteView image) {
  IconImage d;
  if (isPng(image)) {
    ByteCursor in(image, ByteOrder::Big);
    const std::uint32_t width = in.skip(16).u32();  // IHDR, after the signature, length and type
    const std::uint32_t height = in.u32();
    if (!in.ok() || !acceptableSize(width, height)) return std::nullopt;
    d.width = static_cast<int>(width);
    d.height = static_cast<int>(height);
    d.bitCount = 32;
    d.isPng = true;
    return d;
  }
  const auto header = dib::parseHeader(image);
  if (!header || header->height <= 0 || header->height % 2 != 0 ||
      !acceptableSize(header->width, header->height / 2))
    return std::nullopt;
  d.width = static_cast<int>(header->width);
  d.height = static_cast<int>(header->height / 2);
  d.bitCount = header->bitCount;
  return d;
}

Decoded readDibIcon(ByteView image) {
  const auto header = dib::parseHeader(image);
  if (!header) return header.refusal();
  if (header->size < dib::infoHeaderSize) return refuse("core header in an icon");
  if (header->compression != dib::biRgb) return refuse("compressed icon image");
  if (header->height <= 0 || header->height % 2 != 0) return refuse("icon image height not doubled");
  const std::int64_t width = header->width;
  const std::int64_t height = header->height / 2;
  if (!acceptableSize(width, height)) return refuse("picture size out of range");

  // For more than 8 bits a colour table of colours-used entries may still be
  // present (it is only a hint); it is skipped.
  const std::uint32_t entries = header->bitCount <= 8 ? dib::paletteEntries(*header) : header->colorsUsed;
  const std::uint64_t xorOffset = header->tableOffset + std::uint64_t{entries} * 4;
  const std::uint64_t xorSize = dib::rowStride(width, header->bitCount) * static_cast<std::uint64_t>(height);
  const std::uint64_t andStride = dib::rowStride(width, 1);
  const std::uint64_t andSize = andStride * static_cast<std::uint64_t>(height);
  if (xorOffset > image.size() || !dataCanFill(image.size() - xorOffset, 1, xorSize))
    return refuse("truncated pixel data");
  const bool is32 = header->bitCount == 32;
  const bool hasMask = dataCanFill(image.size() - xorOffset, 1, xorSize + andSize);
  if (!hasMask && !is32) return refuse("truncated AND mask");

  const auto palette =
      dib::readPalette(image, header->tableOffset, header->bitCount <= 8 ? entries : 0, header->entrySize);
  if (!palette) return palette.refusal();

  auto builder = RasterBuilder::create(static_cast<int>(width), static_cast<int>(height), PixelKind::Alpha, 0);
  if (!builder) return refuse("picture size out of range");
  const Status decoded =
      dib::decodePixels(*header, *palette, /*bottomUp=*/true,
                        image.subspan(static_cast<std::size_t>(xorOffset), static_cast<std::size_t>(xorSize)),
                        /*keepAlpha=*/is32, *builder);
  if (!decoded) return decoded.refusal();
  Raster r = std::move(*builder).finish();
  r.isIcon = true;

  if (is32) {
    std::uint32_t anyAlpha = 0;
    for (const std::uint32_t v : r.argb) anyAlpha |= v;
    if ((anyAlpha & 0xFF000000u) != 0 || !hasMask) {
      r.kind = PixelKind::Alpha;
      return r;
    }
  }

  const std::uint8_t* mask = image.data() + xorOffset + xorSize;
  for (int y = 0; y < r.height; ++y) {
    const std::uint8_t* src = mask + andStride * static_cast<std::uint64_t>(r.height - 1 - y);
    std::uint32_t* dst = r.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width);
    for (int x = 0; x < r.width; ++x)
      dst[x] = packedIndex<1>(src, static_cast<std::size_t>(x)) != 0 ? (is32 ? dst[x] : 0u) : (dst[x] | 0xFF000000u);
  }
  r.kind = is32 ? PixelKind::Alpha : PixelKind::Masked;
  return r;
}

int longerSide(const IconImage& image) { return std::max(image.width, image.height); }

}  // namespace

Result<std::vector<IconImage>> readIconDirectory(ByteView bytes) {
  const auto directory = icon_file::readHeader(bytes);
  if (!directory) return directory.refusal();
  if (directory->end > bytes.size()) return refuse("truncated icon directory");
  std::vector<IconImage> images;
  for (std::size_t i = 0; i < directory->count; ++i) {
    const auto entry = icon_file::readEntry(bytes, *directory, i);
    if (!entry) return entry.refusal();
    if (std::uint64_t{entry->offset} + entry->size > bytes.size()) return refuse("icon image past the end of the file");
    auto image = describe(bytes.subspan(entry->offset, entry->size));
    if (!image) continue;
    image->offset = entry->offset;
    image->size = entry->size;
    images.push_back(*image);
  }
  if (images.empty()) return refuse("no readable icon image");
  return images;
}

Decoded readIconImage(ByteView bytes, const IconImage& image, int minSide) {
  if (image.offset > bytes.size() || image.size > bytes.size() - image.offset)
    return refuse("icon image past the end of the file");
  const ByteView data = bytes.subspan(image.offset, image.size);
  auto r = image.isPng ? readPng(data, minSide) : readDibIcon(data);
  if (r) r->isIcon = true;
  return r;
}

std::size_t bestIconImage(const std::vector<IconImage>& images, int side) {
  // Larger than `side` beats smaller; among larger ones the smallest, among
  // smaller ones the largest; then more colours; then the first.
  const auto better = [side](const IconImage& a, const IconImage& b) {
    const int sa = longerSide(a);
    const int sb = longerSide(b);
    if (sa != sb) {
      const bool aFits = side > 0 && sa >= side;
      const bool bFits = side > 0 && sb >= side;
      if (aFits != bFits) return aFits;
      return aFits ? sa < sb : sa > sb;
    }
    return a.bitCount > b.bitCount;
  };
  std::size_t best = 0;
  for (std::size_t i = 1; i < images.size(); ++i)
    if (better(images[i], images[best])) best = i;
  return best;
}

Decoded readIcon(ByteView bytes, int minSide) {
  const auto images = readIconDirectory(bytes);
  if (!images) return images.refusal();
  return readIconImage(bytes, (*images)[bestIconImage(*images, 0)], minSide);
}

}  // namespace readers
