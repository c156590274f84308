/*
 * Builds and edits icon files of alpha bitmaps and one PNG. multiSizeIcon lays out a file whose
 * directory lists the bitmaps of multiSizeBitmapSides and then the PNG, with the PNG's data placed
 * first after the directory. A working icon is a one-image file of the same bitmap layout at
 * alphaWorkingImageData. paintAlphaPixel, makeAlphaPixelTransparent and alphaPixel address its
 * cells by x and y counted from 1 at the top left. mergeMultiSize copies the Size::x16 and
 * Size::x32 working images into a multi-size file at the offsets its directory gives.
 */
#include "icon/multi_size.h"

#include <algorithm>

#include "readers/byte_order.h"

namespace icon {
namespace {

constexpr std::uint16_t resourceTypeIcon = 1;
// png256 must begin with this signature; it is the only check made on the PNG's bytes.
constexpr std::array<std::uint8_t, 8> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A width or height byte; 256 does not fit and is stored as 0.
constexpr std::uint8_t sideByte(int side) { return static_cast<std::uint8_t>(side == 256 ? 0 : side); }

void writeFileHeader(std::uint8_t* header, std::size_t imageCount) {
  le::put16(header + 2, resourceTypeIcon);
  le::put16(header + 4, static_cast<std::uint16_t>(imageCount));
}

// Planes 1 and the real bit count: several readers rank or decode the
// entries by the directory's depth rather than the bitmap header's.
void writeDirectoryEntry(std::uint8_t* entry, int side, std::size_t length, std::size_t offset) {
  entry[0] = sideByte(side);
  entry[1] = sideByte(side);
  le::put16(entry + 4, 1);
  le::put16(entry + 6, alphaBitsPerPixel);
  le::put32(entry + 8, static_cast<std::uint32_t>(length));
  le::put32(entry + 12, static_cast<std::uint32_t>(offset));
}

void writeBitmapHeader(std::uint8_t* at, int side) {
  le::put32(at + 0, bitmapInfoHeaderLength);
  le::put32(at + 4, static_cast<std::uint32_t>(side));
  le::put32(at + 8, static_cast<std::uint32_t>(2 * side));  // colour bitmap + mask
  le::put16(at + 12, 1);                                     // planes
  le::put16(at + 14, alphaBitsPerPixel);
  le::put32(at + 20, static_cast<std::uint32_t>(alphaColourLength(side) + alphaMaskLength(side)));
}

void setMaskBit(std::uint8_t* maskRow, int column) {
  // Bit 0x80 of a row's first byte is column 0: column 10 sets 0x20 in byte 1.
  maskRow[column / 8] |= static_cast<std::uint8_t>(0x80 >> (column % 8));
}

// Header, bottom-up colour rows, then the AND mask, at `at`.
void writeBitmap(std::uint8_t* at, const AlphaImage& image) {
  const int side = image.side;
  writeBitmapHeader(at, side);
  std::uint8_t* colour = at + bitmapInfoHeaderLength;
  std::uint8_t* mask = colour + alphaColourLength(side);
  const std::size_t stride = alphaRowStride(side);
  for (int row = 0; row < side; ++row) {  // row 0 is the bottom row
    // Stored row 0 takes the image's last row, since the bitmap runs bottom-up. One stride serves
    // both source and destination, so an AlphaImage's rows must already have the file's colour row
    // layout.
    const std::uint8_t* source = image.bgra.data() + static_cast<std::size_t>(side - 1 - row) * stride;
    std::copy_n(source, stride, colour + static_cast<std::size_t>(row) * stride);
    std::uint8_t* maskRow = mask + static_cast<std::size_t>(row) * alphaMaskRowStride(side);
    // Only alpha 0 sets the mask bit; any other alpha leaves the pixel to its alpha channel.
    for (int column = 0; column < side; ++column)
      if (source[4 * column + 3] == 0) setMaskBit(maskRow, column);
  }
}

bool isImageOf(const AlphaImage& image, int side) {
  return image.side == side && image.bgra.size() == alphaColourLength(side);
}

bool isWorkingIconOf(ByteView icon, Size size) { return icon.size() == alphaWorkingIconLength(size); }

// x and y run from 1 to the side, both ends included; 0 is refused.
bool cellInRange(Size size, int x, int y) { return x >= 1 && y >= 1 && x <= side(size) && y <= side(size); }

// The bottom-up image row of the cell in row y from the top.
std::size_t imageRow(Size size, int y) { return static_cast<std::size_t>(side(size) - y); }

// Past the bitmap's start and its info header, then the stored row (the top row, y 1, is stored
// row side - 1), then 4 bytes for each column before x.
std::size_t colourOffset(Size size, int x, int y) {
  return alphaWorkingImageData + bitmapInfoHeaderLength + imageRow(size, y) * alphaRowStride(side(size)) +
         4 * static_cast<std::size_t>(x - 1);
}

struct MaskBit {
  std::size_t offset;
  std::uint8_t value;
};

MaskBit maskBit(Size size, int x, int y) {
  const std::size_t maskRow = alphaWorkingImageData + bitmapInfoHeaderLength + alphaColourLength(side(size)) +
                              imageRow(size, y) * alphaMaskRowStride(side(size));
  const int column = x - 1;
  // x 9 is column 8: byte 1 of the mask row, bit 0x80.
  return {maskRow + static_cast<std::size_t>(column / 8), static_cast<std::uint8_t>(0x80 >> (column % 8))};
}

}  // namespace

std::optional<Bytes> multiSizeIcon(std::span<const AlphaImage> bitmaps, ByteView png256) {
  // Refused unless there is one bitmap for each side in multiSizeBitmapSides, in that order, and
  // png256 begins with the PNG signature.
  if (bitmaps.size() != multiSizeBitmapSides.size() || png256.size() < pngSignature.size() ||
      !std::equal(pngSignature.begin(), pngSignature.end(), png256.begin()))
    return std::nullopt;
  std::size_t length = multiSizeDirectoryEnd + png256.size();
  for (std::size_t i = 0; i < bitmaps.size(); ++i) {
    if (!isImageOf(bitmaps[i], multiSizeBitmapSides[i])) return std::nullopt;
    length += alphaImageDataLength(multiSizeBitmapSides[i]);
  }

  // Zeroed, so reserved fields stay 0 and writeBitmap ORs its mask bits into clean bytes.
  Bytes file(length, 0);
  writeFileHeader(file.data(), multiSizeImageCount);
  std::uint8_t* entry = file.data() + fileHeaderLength;
  std::copy(png256.begin(), png256.end(), file.begin() + static_cast<std::ptrdiff_t>(multiSizeDirectoryEnd));
  std::size_t offset = multiSizeDirectoryEnd + png256.size();
  for (std::size_t i = 0; i < bitmaps.size(); ++i, entry += directoryEntryLength) {
    const int side = multiSizeBitmapSides[i];
    writeDirectoryEntry(entry, side, alphaImageDataLength(side), offset);
    writeBitmap(file.data() + offset, bitmaps[i]);
    offset += alphaImageDataLength(side);
  }
  // The PNG's entry comes last in the directory, although its data comes first after the
  // directory.
  writeDirectoryEntry(entry, multiSizePngSide, png256.size(), multiSizeDirectoryEnd);
  return file;
}

std::optional<Bytes> alphaWorkingIcon(Size size, ByteView pixelBlock, ByteView alpha) {
  const int side = icon::side(size);
  const std::size_t pixels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  // Exactly 3 colour bytes and 1 alpha byte a pixel, or nothing.
  if (pixelBlock.size() != 3 * pixels || alpha.size() != pixels) return std::nullopt;
  Bytes icon(alphaWorkingIconLength(size), 0);
  writeFileHeader(icon.data(), 1);
  writeDirectoryEntry(icon.data() + fileHeaderLength, side, alphaImageDataLength(side), alphaWorkingImageData);
  std::uint8_t* at = icon.data() + alphaWorkingImageData;
  writeBitmapHeader(at, side);
  std::uint8_t* colour = at + bitmapInfoHeaderLength;
  std::uint8_t* mask = colour + alphaColourLength(side);
  const auto rowLength = static_cast<std::size_t>(side);
  // Pixel i goes to stored row i / side, column i % side, with no flip, so pixelBlock and alpha
  // are taken in the bitmap's bottom-up row order, and the 3 colour bytes are copied as they lie.
  for (std::size_t i = 0; i < pixels; ++i) {
    std::copy_n(pixelBlock.data() + 3 * i, 3, colour + 4 * i);
    colour[4 * i + 3] = alpha[i];
    if (alpha[i] == 0) setMaskBit(mask + i / rowLength * alphaMaskRowStride(side), static_cast<int>(i % rowLength));
  }
  return icon;
}

bool isMultiSizeIcon(ByteView icon) {
  // Only the type, the count and each entry's width byte are compared; lengths, offsets and the
  // PNG's data are not looked at here.
  if (le::read16(icon, 2) != resourceTypeIcon || le::read16(icon, 4) != multiSizeImageCount ||
      icon.size() < multiSizeDirectoryEnd)
    return false;
  for (std::size_t i = 0; i < multiSizeImageCount; ++i) {
    // Entry i must hold bitmap side i, and the entry past the bitmaps the PNG's side, each as
    // sideByte stores it.
    const int side = i < multiSizeBitmapSides.size() ? multiSizeBitmapSides[i] : multiSizePngSide;
    if (icon[fileHeaderLength + directoryEntryLength * i] != sideByte(side)) return false;
  }
  return true;
}

bool paintAlphaPixel(Bytes& workingIcon, Size size, int x, int y, Colour colour) {
  if (!isWorkingIconOf(workingIcon, size) || !cellInRange(size, x, y)) return false;
  const std::uint8_t bgra[] = {blueOf(colour), greenOf(colour), redOf(colour), 0xFF};
  std::copy_n(bgra, 4, workingIcon.begin() + static_cast<std::ptrdiff_t>(colourOffset(size, x, y)));
  const MaskBit bit = maskBit(size, x, y);
  // Painting sets alpha to 0xFF and clears the mask bit, so the cell shows whatever it held
  // before.
  workingIcon[bit.offset] &= static_cast<std::uint8_t>(~bit.value);
  return true;
}

bool makeAlphaPixelTransparent(Bytes& workingIcon, Size size, int x, int y) {
  if (!isWorkingIconOf(workingIcon, size) || !cellInRange(size, x, y)) return false;
  std::fill_n(workingIcon.begin() + static_cast<std::ptrdiff_t>(colourOffset(size, x, y)), 4, std::uint8_t{0});
  const MaskBit bit = maskBit(size, x, y);
  // Transparent means all four bytes 0 with the mask bit set, the same way writeBitmap and
  // alphaWorkingIcon mask alpha 0.
  workingIcon[bit.offset] |= bit.value;
  return true;
}

std::optional<AlphaPixel> alphaPixel(ByteView workingIcon, Size size, int x, int y) {
  if (!isWorkingIconOf(workingIcon, size) || !cellInRange(size, x, y)) return std::nullopt;
  const std::uint8_t* bgra = workingIcon.data() + colourOffset(size, x, y);
  return AlphaPixel{rgb(bgra[2], bgra[1], bgra[0]), bgra[3]};
}

bool mergeMultiSize(Bytes& multiSizeIcon, ByteView workingIcon16, ByteView workingIcon32) {
  if (!isMultiSizeIcon(multiSizeIcon) || !isWorkingIconOf(workingIcon16, Size::x16) ||
      !isWorkingIconOf(workingIcon32, Size::x32))
    return false;
  // Where the two images lie, as the directory says, checked before anything is written.
  std::array<std::size_t, 2> offsets{};
  for (Size size : {Size::x16, Size::x32}) {
    const std::size_t entry = fileHeaderLength + directoryEntryLength * multiSizeIndex(size);
    const auto length = le::read32(multiSizeIcon, entry + 8);
    const auto offset = le::read32(multiSizeIcon, entry + 12);
    // The entry must give the working image's data length, and a width byte equal to the side, and
    // its data must lie inside the file, so that the copy below stays in bounds. Both entries are
    // checked before anything is written.
    if (!length || !offset || *length != alphaImageDataLength(side(size)) || multiSizeIcon[entry] != side(size) ||
        !le::fits(multiSizeIcon, *offset, *length))
      return false;
    offsets[size == Size::x16 ? 0 : 1] = *offset;
  }
  for (const auto& [offset, source] : {std::pair{offsets[0], workingIcon16}, std::pair{offsets[1], workingIcon32}}) {
    // The working icon's bytes from alphaWorkingImageData on (info header, colour rows and mask)
    // are copied unchanged over the slot the directory named.
    const auto image = source.subspan(alphaWorkingImageData);
    std::copy(image.begin(), image.end(), multiSizeIcon.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  return true;
}

}  // namespace icon
