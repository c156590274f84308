/*
 * Implements the buffer operations of operations.h over the fixed layouts that fileLayout
 * describes. Each changing or reading call first checks the buffer's length against the expected
 * layout, and checks the cell against the grid, before it touches a byte. colourOffset and maskBit
 * turn the edit grid's 1-based, top-down cells into offsets of bottom-up stored rows, so
 * paintPixel and makePixelTransparent write a cell's colour and its mask bit together. workingIcon
 * starts from blankIcon, and merge copies whole image blocks at layout offsets.
 */
#include "icon/operations.h"

#include <algorithm>

#include "icon/icon_template.h"

namespace icon {
namespace {

// A working icon is recognised by its length alone; its header bytes are not checked.
bool isSingleIconOf(ByteView icon, Size size) {
  return icon.size() == fileLayout(singleLayout(size)).fileLength;
}

// Refuses 0, negatives and anything past the side, so the offset helpers below only see cells
// inside the grid.
bool cellInRange(Size size, int x, int y) { return x >= 1 && y >= 1 && x <= side(size) && y <= side(size); }

// Offset of the colour bytes of the pixel at 1-based column x, row y from the top.
std::size_t colourOffset(Size size, int x, int y) {
  // Rows are stored bottom-up: at 16 pixels, y = 1 is image row 15 and y = 16 is image row 0.
  const std::size_t imageRow = static_cast<std::size_t>(side(size) - y);
  // Three bytes a pixel, blue first: at 16 pixels, x = 2 and y = 16 give colourBitmap + 3.
  return fileLayout(singleLayout(size)).images[0].colourBitmap + imageRow * colourRowStride(size) + 3 * static_cast<std::size_t>(x - 1);
}

// A byte offset into the whole file and the one bit of that byte to clear or set.
struct MaskBit {
  std::size_t offset;
  std::uint8_t value;
};

// Mask bits run most significant first: column x is bit 7 - (x-1) mod 8
// of byte (x-1) div 8 of the row, whatever the row word's byte order.
MaskBit maskBit(Size size, int x, int y) {
  const std::size_t imageRow = static_cast<std::size_t>(side(size) - y);
  // maskRowStride takes no size, so both sizes use one mask row stride.
  const std::size_t maskRow = fileLayout(singleLayout(size)).images[0].transparencyMask + imageRow * maskRowStride;
  const int column = x - 1;
  // For x = 10, column 9 gives byte 1 of the row and value 0x80 >> 1 = 0x40.
  return {maskRow + static_cast<std::size_t>(column / 8), static_cast<std::uint8_t>(0x80 >> (column % 8))};
}

// Does no bound check: callers must already know that offset plus source size fits in target.
void copyInto(Bytes& target, std::size_t offset, ByteView source) {
  std::copy(source.begin(), source.end(), target.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

Bytes blankIcon(Layout layout) {
  const auto slice = blankFileSlice(layout);
  // An owned copy, so edits to the result never reach the template.
  return Bytes(slice.begin(), slice.end());
}

bool splice(Bytes& icon, std::size_t offset, ByteView block) {
  // Comparing against size - offset, after offset <= size has been checked, means offset +
  // block.size() is never computed and cannot overflow.
  if (offset > icon.size() || block.size() > icon.size() - offset) return false;
  copyInto(icon, offset, block);
  return true;
}

std::optional<Bytes> workingIcon(Size size, ByteView pixelBlock, ByteView mask) {
  // An empty mask is allowed; a mask of any other length is refused.
  if (pixelBlock.size() != colourBitmapLength(size) || (!mask.empty() && mask.size() != transparencyMaskLength(size)))
    return std::nullopt;
  Bytes icon = blankIcon(singleLayout(size));
  const ImagePlacement& image = fileLayout(singleLayout(size)).images[0];
  copyInto(icon, image.colourBitmap, pixelBlock);
  // An empty mask copies nothing, so the blank file's mask rows stay as they are.
  copyInto(icon, image.transparencyMask, mask);
  return icon;
}

std::optional<ColourGrid> colourGridFromPixelBlock(ByteView pixelBlock, Size size) {
  if (pixelBlock.size() != colourBitmapLength(size)) return std::nullopt;
  ColourGrid grid(size);
  for (int row = 0; row < side(size); ++row) {
    for (int column = 0; column < side(size); ++column) {
      // Rows start at multiples of colourRowStride, not of 3 * side; bytes are blue, green, red.
      const std::uint8_t* bgr = pixelBlock.data() + row * colourRowStride(size) + 3 * column;
      grid.set(row, column, rgb(bgr[2], bgr[1], bgr[0]));
    }
  }
  return grid;
}

bool paintPixel(Bytes& workingIcon, Size size, int x, int y, Colour colour) {
  // Both checks come before any write, so a refused call leaves the buffer as it was.
  if (!isSingleIconOf(workingIcon, size) || !cellInRange(size, x, y)) return false;
  const std::uint8_t bgr[] = {blueOf(colour), greenOf(colour), redOf(colour)};
  copyInto(workingIcon, colourOffset(size, x, y), bgr);
  const MaskBit bit = maskBit(size, x, y);
  workingIcon[bit.offset] &= static_cast<std::uint8_t>(~bit.value);
  return true;
}

bool makePixelTransparent(Bytes& workingIcon, Size size, int x, int y) {
  if (!isSingleIconOf(workingIcon, size) || !cellInRange(size, x, y)) return false;
  const std::uint8_t black[] = {0, 0, 0};
  copyInto(workingIcon, colourOffset(size, x, y), black);
  const MaskBit bit = maskBit(size, x, y);
  workingIcon[bit.offset] |= bit.value;
  return true;
}

std::optional<bool> isPixelTransparent(ByteView workingIcon, Size size, int x, int y) {
  if (!isSingleIconOf(workingIcon, size) || !cellInRange(size, x, y)) return std::nullopt;
  const MaskBit bit = maskBit(size, x, y);
  // Only the mask bit decides; the colour bytes are not read.
  return (workingIcon[bit.offset] & bit.value) != 0;
}

bool merge(Bytes& bothIcon, ByteView workingIcon16, ByteView workingIcon32) {
  // All three lengths must match exactly; otherwise nothing is copied.
  if (bothIcon.size() != bothLayout.fileLength || workingIcon16.size() != single16Layout.fileLength ||
      workingIcon32.size() != single32Layout.fileLength)
    return false;
  for (const auto& [image, source] : {std::pair{bothLayout.images[0], workingIcon16}, std::pair{bothLayout.images[1], workingIcon32}})
    copyInto(bothIcon, image.imageData, source.last(imageDataLength(image.size)));
  return true;
}

std::optional<Layout> layoutOf(ByteView icon) {
  for (Layout layout : {Layout::single16, Layout::single32, Layout::both})
    if (icon.size() == fileLayout(layout).fileLength) return layout;
  return std::nullopt;
}

}  // namespace icon
