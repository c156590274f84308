#pragma once
// The multi-size icon: five images of 16, 24, 32, 48 and 256 pixels with
// full alpha, in that order in the directory. The four small ones are 32-bit
// bitmaps (blue, green, red, straight alpha; rows bottom-up) with an AND mask
// set where alpha is 0, for the readers that ignore alpha; the 256 image is a
// PNG. The PNG's data comes first, right after the directory: GdkPixbuf
// reads ahead to the data of every entry larger than the bitmap it settles
// on, skipping PNGs, and takes that bitmap's rows from where its read-ahead
// stopped.
//
// Its single-image counterpart, the 32-bit working icon, is what the edit
// window paints on: a one-image file of 16 or 32 pixels laid out like the
// bitmaps above. The operations follow those of operations.h: buffers of the
// wrong length or layout are refused and left untouched.

#include <array>
#include <optional>
#include <span>

#include "icon/layout.h"
#include "icon/types.h"

namespace icon {

// A square image, top row first, 4 bytes a pixel: blue, green, red and
// straight (not premultiplied) alpha.
struct AlphaImage {
  int side = 0;
  Bytes bgra;
};

inline constexpr std::array<int, 4> multiSizeBitmapSides{16, 24, 32, 48};
inline constexpr int multiSizePngSide = 256;
inline constexpr std::size_t multiSizeImageCount = multiSizeBitmapSides.size() + 1;

inline constexpr std::uint16_t alphaBitsPerPixel = 32;

constexpr std::size_t alphaRowStride(int side) { return 4 * static_cast<std::size_t>(side); }
constexpr std::size_t alphaColourLength(int side) { return alphaRowStride(side) * static_cast<std::size_t>(side); }
// AND-mask rows are padded to 32 bits: 4 bytes at 16, 24 and 32 pixels, 8 at 48.
constexpr std::size_t alphaMaskRowStride(int side) { return (static_cast<std::size_t>(side) + 31) / 32 * 4; }
constexpr std::size_t alphaMaskLength(int side) { return alphaMaskRowStride(side) * static_cast<std::size_t>(side); }
constexpr std::size_t alphaImageDataLength(int side) {
  return bitmapInfoHeaderLength + alphaColourLength(side) + alphaMaskLength(side);
}

inline constexpr std::size_t multiSizeDirectoryEnd = fileHeaderLength + directoryEntryLength * multiSizeImageCount;

// Directory index of the 16 and 32 pixel bitmaps, the two the edit window changes.
constexpr std::size_t multiSizeIndex(Size size) { return size == Size::x16 ? 0 : 2; }

// The single-image working icon of a size.
inline constexpr std::size_t alphaWorkingImageData = fileHeaderLength + directoryEntryLength;
constexpr std::size_t alphaWorkingIconLength(Size size) {
  return alphaWorkingImageData + alphaImageDataLength(side(size));
}

static_assert(alphaImageDataLength(16) == 1128 && alphaImageDataLength(48) == 9640);
static_assert(multiSizeDirectoryEnd == 86 && alphaWorkingIconLength(Size::x16) == 1150);

using ByteView = std::span<const std::uint8_t>;

// The five-image file from the bitmaps of 16, 24, 32 and 48 pixels, in that
// order, and the 256 image as PNG bytes. Nothing when a bitmap is not of its
// side or the PNG bytes do not start like a PNG file.
std::optional<Bytes> multiSizeIcon(std::span<const AlphaImage> bitmaps, ByteView png256);

// The 32-bit working icon of a size from its colour rows (blue, green, red)
// and one alpha byte a pixel, both bottom row first; its mask is set where
// alpha is 0.
std::optional<Bytes> alphaWorkingIcon(Size size, ByteView pixelBlock, ByteView alpha);

// Whether the bytes are a multi-size icon: five entries of the five sides.
bool isMultiSizeIcon(ByteView icon);

// Column x and row y are 1-based, y counted from the top, as the edit grid
// counts its cells. The icon must be a 32-bit working icon of that size.
// Opaque: the colour with alpha 255 and the mask bit cleared.
[[nodiscard]] bool paintAlphaPixel(Bytes& workingIcon, Size size, int x, int y, Colour colour);
// Colour and alpha 0 and the mask bit set.
[[nodiscard]] bool makeAlphaPixelTransparent(Bytes& workingIcon, Size size, int x, int y);

struct AlphaPixel {
  Colour colour = 0;
  std::uint8_t alpha = 0;
  friend bool operator==(const AlphaPixel&, const AlphaPixel&) = default;
};
std::optional<AlphaPixel> alphaPixel(ByteView workingIcon, Size size, int x, int y);

// Copies the images of both working icons over the 16 and 32 pixel images
// of a multi-size icon; the other three and the directory stay.
[[nodiscard]] bool mergeMultiSize(Bytes& multiSizeIcon, ByteView workingIcon16, ByteView workingIcon32);

}  // namespace icon
