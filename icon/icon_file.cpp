// The icon file, as the file format lays it out:
//
// A 6-byte header (reserved 0, type 1, image count), a 16-byte directory
// entry for each image (width and height bytes, 256 stored as 0; colour
// count; reserved; planes; bit count; data length; data offset), then the
// images' data. A bitmap's data is a 40-byte info header with its height
// doubled (colour rows and mask), the colour rows bottom row first, each
// padded to 4 bytes, then the AND mask rows the same way, 1 bit a pixel,
// most significant bit first, set where the pixel is transparent.
//
// Reading stands on the readers' icon parsing (readers/icon.cpp), which
// checks the directory and every image against the file's bytes. The model
// holds square images of 1 to 256 pixels only: other entries are skipped, and
// so is an entry whose data overlaps an earlier one's.

#include "icon/icon_file.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

#include "readers/byte_order.h"
#include "readers/png_writer.h"
#include "readers/readers.h"

namespace icon {
namespace {

constexpr std::size_t fileHeaderLength = 6;
constexpr std::size_t directoryEntryLength = 16;
constexpr std::size_t bitmapHeaderLength = 40;
constexpr std::uint16_t iconResourceType = 1;
constexpr std::size_t mostImages = 0xFFFF;  // the header's count is 16 bits
// A 24-bit image's mask hides the pixels less than half opaque.
constexpr std::uint8_t opaqueFrom24 = 128;

constexpr std::uint16_t bitCountOf(Storage storage) { return storage == Storage::colour24WithMask ? 24 : 32; }

// Bytes of a row of `side` pixels at `bits` a pixel, padded to 4 bytes.
constexpr std::size_t rowStride(int side, unsigned bits) {
  return (static_cast<std::size_t>(side) * bits + 31) / 32 * 4;
}

constexpr std::size_t colourLength(int side, Storage storage) {
  return rowStride(side, bitCountOf(storage)) * static_cast<std::size_t>(side);
}
constexpr std::size_t maskLength(int side) { return rowStride(side, 1) * static_cast<std::size_t>(side); }
constexpr std::size_t bitmapLength(int side, Storage storage) {
  return bitmapHeaderLength + colourLength(side, storage) + maskLength(side);
}

static_assert(bitmapLength(16, Storage::colour24WithMask) == 872 && bitmapLength(32, Storage::colour24WithMask) == 3240);
static_assert(bitmapLength(16, Storage::colour32WithMask) == 1128 && bitmapLength(48, Storage::colour32WithMask) == 9640);

constexpr std::uint8_t sideByte(int side) { return static_cast<std::uint8_t>(side == largestImageSide ? 0 : side); }

// The classic 24-bit files have always left colour count, planes and bit
// count 0, the info header alone carrying the depth; 32-bit and PNG entries
// give planes 1 and 32 bits, as several readers rank or decode entries by
// the directory's depth.
void writeDirectoryEntry(std::uint8_t* entry, const Image& image, std::size_t length, std::size_t offset) {
  entry[0] = sideByte(image.side);
  entry[1] = sideByte(image.side);
  if (image.storage != Storage::colour24WithMask) {
    le::put16(entry + 4, 1);
    le::put16(entry + 6, 32);
  }
  le::put32(entry + 8, static_cast<std::uint32_t>(length));
  le::put32(entry + 12, static_cast<std::uint32_t>(offset));
}

// Info header, colour rows bottom-up, then the AND mask, at `at`; the bytes
// there are zero.
void writeBitmap(std::uint8_t* at, const Image& image) {
  const int side = image.side;
  const std::uint16_t bits = bitCountOf(image.storage);
  le::put32(at + 0, bitmapHeaderLength);
  le::put32(at + 4, static_cast<std::uint32_t>(side));
  le::put32(at + 8, static_cast<std::uint32_t>(2 * side));  // colour rows and mask
  le::put16(at + 12, 1);                                     // planes
  le::put16(at + 14, bits);
  le::put32(at + 20, static_cast<std::uint32_t>(colourLength(side, image.storage) + maskLength(side)));

  const std::uint8_t transparentBelow = image.storage == Storage::colour24WithMask ? opaqueFrom24 : 1;
  const std::size_t bytesPerPixel = bits / 8;
  std::uint8_t* colour = at + bitmapHeaderLength;
  std::uint8_t* mask = colour + colourLength(side, image.storage);
  for (int row = 0; row < side; ++row) {  // stored row 0 is the bottom row
    const std::uint8_t* source = image.bgra.data() + static_cast<std::size_t>(side - 1 - row) * 4 * side;
    std::uint8_t* colourRow = colour + static_cast<std::size_t>(row) * rowStride(side, bits);
    std::uint8_t* maskRow = mask + static_cast<std::size_t>(row) * rowStride(side, 1);
    for (int column = 0; column < side; ++column) {
      const std::uint8_t* pixel = source + 4 * static_cast<std::size_t>(column);
      std::copy_n(pixel, bytesPerPixel, colourRow + bytesPerPixel * static_cast<std::size_t>(column));
      if (pixel[3] < transparentBelow) maskRow[column / 8] |= static_cast<std::uint8_t>(0x80 >> (column % 8));
    }
  }
}

Image imageOf(const readers::Raster& raster, Storage storage) {
  Image image{raster.width, storage, Bytes(raster.argb.size() * 4)};
  std::uint8_t* out = image.bgra.data();
  for (const std::uint32_t argb : raster.argb) {
    *out++ = static_cast<std::uint8_t>(argb);
    *out++ = static_cast<std::uint8_t>(argb >> 8);
    *out++ = static_cast<std::uint8_t>(argb >> 16);
    *out++ = static_cast<std::uint8_t>(argb >> 24);
  }
  return image;
}

Storage storageOf(const readers::IconImage& entry) {
  if (entry.isPng) return Storage::png;
  return entry.bitCount == 32 ? Storage::colour32WithMask : Storage::colour24WithMask;
}

}  // namespace

std::optional<Bytes> writeIconFile(const Icon& icon) {
  if (icon.images.empty() || icon.images.size() > mostImages) return std::nullopt;
  std::vector<Bytes> pngs;
  const std::size_t directoryEnd = fileHeaderLength + directoryEntryLength * icon.images.size();
  std::size_t length = directoryEnd;
  for (const Image& image : icon.images) {
    if (!isValid(image)) return std::nullopt;
    if (image.storage == Storage::png) {
      auto png = readers::encodePng(image.side, image.bgra);
      if (!png) return std::nullopt;
      length += png->size();
      pngs.push_back(std::move(*png));
    } else {
      length += bitmapLength(image.side, image.storage);
    }
  }
  if (length > 0xFFFFFFFFu) return std::nullopt;  // offsets are 32 bits

  Bytes file(length, 0);
  le::put16(file.data() + 2, iconResourceType);
  le::put16(file.data() + 4, static_cast<std::uint16_t>(icon.images.size()));
  std::size_t pngOffset = directoryEnd;
  std::size_t bitmapOffset = directoryEnd;
  for (const Bytes& png : pngs) bitmapOffset += png.size();
  auto nextPng = pngs.begin();
  std::uint8_t* entry = file.data() + fileHeaderLength;
  for (const Image& image : icon.images) {
    if (image.storage == Storage::png) {
      writeDirectoryEntry(entry, image, nextPng->size(), pngOffset);
      std::copy(nextPng->begin(), nextPng->end(), file.begin() + static_cast<std::ptrdiff_t>(pngOffset));
      pngOffset += nextPng->size();
      ++nextPng;
    } else {
      const std::size_t imageLength = bitmapLength(image.side, image.storage);
      writeDirectoryEntry(entry, image, imageLength, bitmapOffset);
      writeBitmap(file.data() + bitmapOffset, image);
      bitmapOffset += imageLength;
    }
    entry += directoryEntryLength;
  }
  return file;
}

readers::Result<Icon> readIconFile(readers::ByteView bytes) {
  const auto entries = readers::readIconDirectory(bytes);
  if (!entries) return entries.refusal();
  std::vector<readers::IconImage> square;
  // Each image is read from data no other kept image uses, so what the model
  // holds is what the file's bytes really fill, not one image's data counted
  // a thousand times; the total is bounded all the same.
  std::map<std::uint64_t, std::uint64_t> usedData;  // start to end
  const auto overlapsUsed = [&usedData](std::uint64_t start, std::uint64_t end) {
    const auto after = usedData.lower_bound(start);
    if (after != usedData.end() && after->first < end) return true;
    return after != usedData.begin() && std::prev(after)->second > start;
  };
  std::int64_t pixels = 0;
  for (const readers::IconImage& entry : *entries) {
    if (entry.width != entry.height || entry.width > largestImageSide) continue;
    const std::uint64_t end = std::uint64_t{entry.offset} + entry.size;
    if (overlapsUsed(entry.offset, end)) continue;
    usedData.emplace(entry.offset, end);
    square.push_back(entry);
    pixels += std::int64_t{entry.width} * entry.height;
    if (pixels > readers::maxPixels) return readers::refuse("icon images too large together");
  }
  Icon icon;
  std::string firstRefusal;
  for (const readers::IconImage& entry : square) {
    auto raster = readers::readIconImage(bytes, entry);
    if (!raster) {
      if (firstRefusal.empty()) firstRefusal = raster.reason();
      continue;
    }
    // The decoded size is the one the image's header gave the listing; checked all the same.
    if (raster->width != entry.width || raster->height != entry.height) continue;
    icon.images.push_back(imageOf(*raster, storageOf(entry)));
  }
  if (icon.images.empty())
    return readers::refuse(firstRefusal.empty() ? "no square icon image of at most 256 pixels" : firstRefusal);
  return icon;
}

}  // namespace icon
