#pragma once
// An independent reading of a multi-size icon, field by field, against what
// readers of icon files expect, written from the file format rather than
// from icon/'s layout constants: a fault in those must show here.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "readers/byte_order.h"
#include "icon/multi_size.h"

namespace multi_size_check {

inline constexpr std::array<int, 5> sides{16, 24, 32, 48, 256};

struct Entry {
  int side;
  std::uint32_t length;
  std::uint32_t offset;
};

inline std::uint32_t bigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Every way the file breaks a rule, one line each; empty when it keeps them all.
inline std::vector<std::string> faults(const icon::Bytes& file) {
  std::vector<std::string> found;
  const auto fault = [&](const std::string& what) { found.push_back(what); };
  const auto field16 = [&](std::size_t at) { return le::read16(file, at).value_or(0xFFFF); };
  const auto field32 = [&](std::size_t at) { return le::read32(file, at).value_or(0xFFFFFFFF); };
  if (file.size() < 6 + 5 * 16) return {"shorter than its directory"};
  if (field16(0) != 0 || field16(2) != 1 || field16(4) != 5) fault("header is not reserved 0, type 1, count 5");

  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // each image's offset and end
  for (std::size_t i = 0; i < sides.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    const int side = sides[i];
    const std::string name = "entry " + std::to_string(side) + ": ";
    const int sideByte = side == 256 ? 0 : side;
    if (file[entry] != sideByte || file[entry + 1] != sideByte) fault(name + "width/height byte");
    if (file[entry + 2] != 0 || file[entry + 3] != 0) fault(name + "colour count or reserved not 0");
    if (field16(entry + 4) != 1) fault(name + "planes not 1");
    if (field16(entry + 6) != 32) fault(name + "bit count not 32");
    const Entry e{side, field32(entry + 8), field32(entry + 12)};
    if (e.offset > file.size() || e.length > file.size() - e.offset) {
      fault(name + "past the end of the file");
      return found;
    }
    ranges.emplace_back(e.offset, e.offset + e.length);
    const std::uint8_t* image = file.data() + e.offset;

    if (side == 256) {
      static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
      if (e.length < 33 || !std::equal(std::begin(signature), std::end(signature), image) ||
          bigEndian32(image + 12) != 0x49484452 /* IHDR */) {
        fault(name + "not a PNG");
        continue;
      }
      if (bigEndian32(image + 16) != 256 || bigEndian32(image + 20) != 256) fault(name + "PNG is not 256x256");
      if (image[24] != 8 || image[25] != 6) fault(name + "PNG is not 8-bit RGBA");
      continue;
    }

    const std::uint32_t maskStride = (side + 31) / 32 * 4;
    const std::uint32_t colourLength = 4u * side * side;
    if (e.length != 40 + colourLength + maskStride * side) fault(name + "byte count not exact");
    if (le::get32(image) != 40) fault(name + "header size not 40");
    if (le::get32(image + 4) != static_cast<std::uint32_t>(side) || le::get32(image + 8) != 2u * side)
      fault(name + "header width or doubled height");
    if (le::get16(image + 12) != 1 || le::get16(image + 14) != 32) fault(name + "header planes or depth");
    if (le::get32(image + 16) != 0) fault(name + "compression not 0");
    if (le::get32(image + 24) != 0 || le::get32(image + 28) != 0) fault(name + "resolutions not 0");
    if (le::get32(image + 32) != 0 || le::get32(image + 36) != 0) fault(name + "colours used/important not 0");
    if (e.length < 40 + colourLength + maskStride * side) continue;
    // The mask is set exactly where alpha is 0, and the row padding is clear.
    const std::uint8_t* colour = image + 40;
    const std::uint8_t* mask = colour + colourLength;
    for (int row = 0; row < side; ++row)
      for (std::uint32_t bit = 0; bit < maskStride * 8; ++bit) {
        const bool set = (mask[row * maskStride + bit / 8] & (0x80 >> (bit % 8))) != 0;
        const bool want = bit < static_cast<std::uint32_t>(side) && colour[(row * side + bit) * 4 + 3] == 0;
        if (set != want) {
          fault(name + "mask bit of row " + std::to_string(row) + ", column " + std::to_string(bit));
          row = side;
          break;
        }
      }
  }
  // The images follow the directory back to back, in any order, up to the end.
  std::sort(ranges.begin(), ranges.end());
  std::uint32_t next = 6 + 5 * 16;
  for (const auto& [offset, end] : ranges) {
    if (offset != next) fault("an image starts at " + std::to_string(offset) + ", want " + std::to_string(next));
    next = end;
  }
  if (next != file.size()) fault("bytes after the last image");
  return found;
}

// Bitmap i (0 to 3) as its pixels 0xAARRGGBB, top row first.
inline std::vector<std::uint32_t> bitmapPixels(const icon::Bytes& file, std::size_t i) {
  const int side = sides[i];
  const std::uint8_t* colour = file.data() + le::get32(file.data() + 6 + 16 * i + 12) + 40;
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) pixels.push_back(le::get32(colour + ((side - 1 - y) * side + x) * 4));
  return pixels;
}

}  // namespace multi_size_check
