// The device-independent bitmap shared by the BMP and icon readers (dib.h).

#include <bit>
#include <vector>

#include "readers/byte_order.h"
#include "readers/common.h"
#include "readers/dib.h"

#include "readers/parallel.h"

namespace readers::dib {
namespace {

// Turns a colour mask into a shift, a maximum and a lookup table scaling to 0..255; a mask of 0,
// or one with bits above the pixel's bit count, is refused.
std::optional<Channel> makeChannel(std::uint32_t mask, unsigned bitCount) {
  if (mask == 0) return std::nullopt;
  if (bitCount < 32 && (mask >> bitCount) != 0) return std::nullopt;
  // The shift is the lowest set bit: the 5-5-5 red mask 0x7C00 gives shift 10 and max 0x1F.
  const unsigned shift = static_cast<unsigned>(std::countr_zero(mask));
  const std::uint32_t max = mask >> shift;
  // Contiguous (no holes) and at most 8 bits wide, so max indexes `scale`.
  if ((max & (max + 1)) != 0 || max > 0xFF) return std::nullopt;
  Channel c;
  c.shift = shift;
  c.max = max;
  // Rounds v * 255 / max to the nearest whole number: for max 31, v = 16 gives (4080 + 15) / 31 =
  // 132. max is at least 1 because the mask is not 0.
  for (std::uint32_t v = 0; v <= max; ++v) c.scale[v] = static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  return c;
}

bool isValidHeaderSize(std::uint32_t size) {
  return size == coreHeaderSize || size == infoHeaderSize || size == 52 || size == 56 || size == 108 ||
         size == 124;
}

// Each row function decodes `width` pixels of one row. The palette one
// (1, 4 or 8 bits, most significant bits first) returns false when an index
// is not below the palette size.
template <unsigned Bits>
bool rowIndexed(const std::uint8_t* src, std::uint32_t* dst, int width, const Palette& pal) {
  // Bad indices are or-ed into one flag instead of ending the loop; a bad index still reads argb
  // in bounds, since an index of at most 8 bits is below its 256 entries.
  unsigned bad = 0;
  for (int x = 0; x < width; ++x) {
    const unsigned i = packedIndex<Bits>(src, static_cast<std::size_t>(x));
    bad |= static_cast<unsigned>(i >= pal.count);
    dst[x] = pal.argb[i];
  }
  return bad == 0;
}

// 24-bit pixels are stored blue, green, red.
void row24(const std::uint8_t* src, std::uint32_t* dst, int width) {
  for (int x = 0; x < width; ++x, src += 3) dst[x] = opaqueRgb(src[2], src[1], src[0]);
}

// With keepAlpha the fourth byte becomes alpha; otherwise every pixel is made opaque.
void row32(const std::uint8_t* src, std::uint32_t* dst, int width, bool keepAlpha) {
  if (keepAlpha) {
    for (int x = 0; x < width; ++x, src += 4)
      dst[x] = (static_cast<std::uint32_t>(src[3]) << 24) | (static_cast<std::uint32_t>(src[2]) << 16) |
               (static_cast<std::uint32_t>(src[1]) << 8) | src[0];
  } else {
    for (int x = 0; x < width; ++x, src += 4) dst[x] = opaqueRgb(src[2], src[1], src[0]);
  }
}

// Each 16- or 32-bit little-endian pixel is split by the red, green and blue channels, in that
// order, and scaled through their tables.
template <unsigned Bytes>
void rowMasked(const std::uint8_t* src, std::uint32_t* dst, int width, const std::array<Channel, 3>& ch) {
  for (int x = 0; x < width; ++x, src += Bytes) {
    const std::uint32_t v = Bytes == 2 ? le::get16(src) : le::get32(src);
    dst[x] = opaqueRgb(ch[0].scale[(v >> ch[0].shift) & ch[0].max], ch[1].scale[(v >> ch[1].shift) & ch[1].max],
                    ch[2].scale[(v >> ch[2].shift) & ch[2].max]);
  }
}

}  // namespace

Result<Header> parseHeader(ByteView dib) {
  ByteCursor in(dib);
  Header h;
  h.size = in.u32();
  if (!in.ok() || !isValidHeaderSize(h.size)) return refuse("unknown bitmap header size");
  // The whole declared header must be present before its fields are read.
  if (in.remaining() < h.size - 4) return refuse("truncated bitmap header");
  unsigned planes = 0;
  if (h.size == coreHeaderSize) {
    h.width = in.u16();
    h.height = in.u16();  // unsigned in a core header: always bottom-up
    planes = in.u16();
    h.bitCount = in.u16();
    h.entrySize = 3;
  } else {
    h.width = static_cast<std::int32_t>(in.u32());
    h.height = static_cast<std::int32_t>(in.u32());
    planes = in.u16();
    h.bitCount = in.u16();
    h.compression = in.u32();
    // The skipped 12 bytes are the image size and the two resolution fields that come before
    // colours-used.
    h.colorsUsed = in.skip(12).u32();
  }
  // By default the colour table follows the header directly.
  h.tableOffset = h.size;
  if (planes != 1) return refuse("bitmap planes other than 1");
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
      break;
    case 16:
    case 32:
      if (h.size == coreHeaderSize) return refuse("core header with 16 or 32 bits");
      break;
    default:
      return refuse("unsupported bit count");
  }
  // For example, 8 bits allow up to 256 colours used.
  if (h.bitCount <= 8 && h.colorsUsed > (1u << h.bitCount)) return refuse("more colours used than the bits allow");

  std::uint32_t masks[3] = {0, 0, 0};
  if (h.compression == biBitfields) {
    if (h.bitCount != 16 && h.bitCount != 32) return refuse("bit fields at other than 16 or 32 bits");
    // The masks follow a 40-byte header; larger headers hold them at offset 40.
    in.seek(infoHeaderSize);
    for (std::uint32_t& mask : masks) mask = in.u32();
    // Only headers of 56 bytes or more hold an alpha mask after the three colour masks.
    if (h.size >= infoHeaderSize + 16) h.alphaMask = in.u32();
    if (!in.ok()) return refuse("truncated colour masks");
    // In a 40-byte header the three masks sit between the header and the table, so the table
    // starts 12 bytes later.
    if (h.size == infoHeaderSize) h.tableOffset = infoHeaderSize + 12;
  } else if (h.compression == biRgb) {
    // Without bit fields, 16 bits means 5-5-5, and 32 bits means blue, green and red bytes with
    // the fourth byte outside every colour mask.
    if (h.bitCount == 16) {
      masks[0] = 0x7C00;
      masks[1] = 0x03E0;
      masks[2] = 0x001F;
    } else if (h.bitCount == 32) {
      masks[0] = 0x00FF0000;
      masks[1] = 0x0000FF00;
      masks[2] = 0x000000FF;
    }
  } else {
    return refuse("unsupported compression");  // RLE8, RLE4, JPEG, PNG, alpha bitfields, ...
  }

  // Overlap is refused first, so each channel reads only its own bits.
  if (h.bitCount == 16 || h.bitCount == 32) {
    if ((masks[0] & masks[1]) != 0 || (masks[0] & masks[2]) != 0 || (masks[1] & masks[2]) != 0)
      return refuse("overlapping colour masks");
    for (int i = 0; i < 3; ++i) {
      auto c = makeChannel(masks[i], h.bitCount);
      if (!c) return refuse("unusable colour mask");
      h.channels[static_cast<std::size_t>(i)] = *c;
    }
    // plainBgrx lets 32-bit rows use row32 instead of the mask tables.
    h.plainBgrx = h.bitCount == 32 && masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0x000000FF;
  }
  return h;
}

Result<Palette> readPalette(ByteView bytes, std::uint64_t offset, std::uint32_t count, std::size_t entrySize) {
  // More than 256 entries would not fit in argb.
  if (count > 256) return refuse("more than 256 colours");
  ByteCursor in(bytes);
  const ByteView table = in.seek(offset).bytes(std::uint64_t{count} * entrySize);
  if (!in.ok()) return refuse("truncated colour table");
  Palette pal;
  pal.count = count;
  const std::uint8_t* p = table.data();
  // Entries are blue, green, red, entrySize bytes apart.
  for (std::uint32_t i = 0; i < count; ++i, p += entrySize) pal.argb[i] = opaqueRgb(p[2], p[1], p[0]);
  return pal;
}

namespace {

// Stored rows [first, last), counted in file order.
struct StoredRows {
  int first = 0;
  int last = 0;
};

// Decodes stored rows [first, last) into out through one reused row buffer.
Status decodeRows(const Header& header, const Palette& palette, bool bottomUp, ByteView pixels, bool keepAlpha,
                  RasterBuilder& out, StoredRows rows) {
  const int width = out.width();
  const int height = out.height();
  const std::uint64_t stride = rowStride(width, header.bitCount);
  // Checked here as well, so each row pointer for a stored row below height stays inside pixels.
  if (stride * static_cast<std::uint64_t>(height) > pixels.size()) return refuse("truncated pixel data");
  // The fourth byte becomes alpha only when the caller asks for it and the file is plain RGB or
  // has the fourthByteAlpha mask.
  const bool keep32 = keepAlpha && (header.compression == biRgb || header.alphaMask == fourthByteAlpha);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  std::uint32_t* dst = row.data();
  // In file order, so the bytes are read front to back.
  for (int stored = rows.first; stored < rows.last; ++stored) {
    const std::uint8_t* src = pixels.data() + stride * static_cast<std::uint64_t>(stored);
    bool ok = true;
    switch (header.bitCount) {
      case 1:
        ok = rowIndexed<1>(src, dst, width, palette);
        break;
      case 4:
        ok = rowIndexed<4>(src, dst, width, palette);
        break;
      case 8:
        ok = rowIndexed<8>(src, dst, width, palette);
        break;
      case 16:
        rowMasked<2>(src, dst, width, header.channels);
        break;
      case 24:
        row24(src, dst, width);
        break;
      case 32:
        if (header.plainBgrx)
          row32(src, dst, width, keep32);
        else
          rowMasked<4>(src, dst, width, header.channels);
        break;
      default:
        return refuse("unsupported bit count");
    }
    if (!ok) return refuse("palette index out of range");
    // Bottom-up, stored row 0 is the bottom picture row: for height 10, stored row 0 goes to
    // picture row 9.
    out.put(bottomUp ? height - 1 - stored : stored, dst, width);
  }
  return succeeded();
}

}  // namespace

Status decodePixels(const Header& header, const Palette& palette, bool bottomUp, ByteView pixels, bool keepAlpha,
                    RasterBuilder& out) {
  const StoredRows all{0, out.height()};
  // Small pictures are decoded in one pass on this thread.
  if (threadsFor(std::int64_t{out.width()} * out.height()) == 1)
    return decodeRows(header, palette, bottomUp, pixels, keepAlpha, out, all);
  // The rows stored second land at the top of a bottom-up picture.
  const StoredRows first{0, out.height() / 2};
  const StoredRows second{first.last, out.height()};
  // Bottom-up, stored rows 4 to 8 of height 9 are picture rows 0 to 4, so the band is [0, 5);
  // top-down it is [4, 9).
  RasterBuilder band = bottomUp ? out.band(0, out.height() - first.last) : out.band(first.last, out.height());
  // Each half keeps its own status; its lambda returns only whether that half succeeded.
  Status firstDone = succeeded();
  Status secondDone = succeeded();
  const auto decoded = runBoth(
      [&](std::stop_token) {
        firstDone = decodeRows(header, palette, bottomUp, pixels, keepAlpha, out, first);
        return firstDone.has_value();
      },
      [&](std::stop_token) {
        secondDone = decodeRows(header, palette, bottomUp, pixels, keepAlpha, band, second);
        return secondDone.has_value();
      },
      WorkerHalf::ownPart);
  // When runBoth does not report success, all rows are decoded again in one pass, and that pass's
  // status is returned.
  if (!decoded) return decodeRows(header, palette, bottomUp, pixels, keepAlpha, out, all);
  if (!firstDone) return firstDone;
  if (!secondDone) return secondDone;
  // The band is merged into out only after both halves have succeeded.
  out.merge(band);
  return succeeded();
}

}  // namespace readers::dib

