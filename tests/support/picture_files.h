/*
 * Pictures come in as an Rgb; each writer walks it row by row and emits a byte vector holding a
 * whole file. The palette helpers are shared by the BMP and PCX writers: paletteIndex picks an
 * entry for each pixel, and paletteEntry writes the palette table those indices refer to, so the
 * two must stay in the same order. pngFile instead hands rows to libpng, which appends its output
 * to the vector through a write callback. libpng errors land back in pngFile and come out as an
 * exception.
 */
#pragma once
// Writes pictures made in a test as BMP, PNG and PCX files, so tests of
// large pictures need no large fixtures. Palette formats get a fixed colour
// cube and each pixel the nearest entry per channel.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "readers/byte_order.h"

namespace test_pictures {

using Bytes = std::vector<std::uint8_t>;

// Red, green, blue bytes, top row first.
struct Rgb {
  // Rows are expected to be tightly packed, 3 * width bytes each with no padding, so bytes holds 3
  // * width * height values.
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;
  const std::uint8_t* at(int x, int y) const {
    // The offset is computed in size_t so large pictures don't overflow int, and there is no
    // bounds check; with width 1000, (2, 1) is byte 3 * (1000 + 2) = 3006.
    return bytes.data() + 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x);
  }
};

// The palette of `bits` per pixel: 1 bit black and white, 4 bits a
// 2 x 4 x 2 cube, 8 bits a 6 x 7 x 6 cube (252 entries).
struct Cube {
  // Number of evenly spaced levels in each channel.
  int reds, greens, blues;
};
inline Cube cubeFor(int bits) {
  switch (bits) {
    case 1: return {2, 2, 2};
    case 4: return {2, 4, 2};
    default: return {6, 7, 6};
  }
}
// Palette sizes: 2 for 1 bit, 2 * 4 * 2 = 16 for 4 bits, 6 * 7 * 6 = 252 otherwise.
inline int entries(int bits) { return bits == 1 ? 2 : cubeFor(bits).reds * cubeFor(bits).greens * cubeFor(bits).blues; }
// Spreads steps levels evenly over 0 to 255, truncating; steps must be at least 2. For example,
// step 3 of 7 gives 765 / 6 = 127.
inline std::uint8_t level(int step, int steps) { return static_cast<std::uint8_t>(255 * step / (steps - 1)); }
// Entry i as red, green, blue.
inline void paletteEntry(int bits, int i, std::uint8_t rgb[3]) {
  if (bits == 1) {
    rgb[0] = rgb[1] = rgb[2] = i == 0 ? 0 : 255;
    return;
  }
  const Cube c = cubeFor(bits);
  // Red is the most significant digit of the index, blue the least, so i = (r * greens + g) *
  // blues + b. At 8 bits, i = 50 gives red 1, green 1 and blue 2, which is (51, 42, 102).
  rgb[0] = level(i / (c.greens * c.blues), c.reds);
  rgb[1] = level(i / c.blues % c.greens, c.greens);
  rgb[2] = level(i % c.blues, c.blues);
}
inline int paletteIndex(int bits, const std::uint8_t* rgb) {
  // The 1-bit palette is decided by the green byte alone.
  if (bits == 1) return rgb[1] >= 128 ? 1 : 0;
  const Cube c = cubeFor(bits);
  // Rounds value * (steps - 1) / 255 to the nearest level; 200 with 6 steps gives (1000 + 127) /
  // 255 = 4, which is level 204.
  const auto nearest = [](int value, int steps) { return (value * (steps - 1) + 127) / 255; };
  // Same digit order as paletteEntry, so the index chosen names the entry whose colour is written.
  return (nearest(rgb[0], c.reds) * c.greens + nearest(rgb[1], c.greens)) * c.blues + nearest(rgb[2], c.blues);
}

// Bottom-up, 40-byte info header, BI_RGB at 1, 4, 8 or 24 bits.
inline Bytes bmpFile(const Rgb& picture, int bits) {
  // 24 bits has no palette, and 0 is also what goes into the colours-used field.
  const int colours = bits == 24 ? 0 : entries(bits);
  // Row bits are rounded up to whole 4-byte words; a width of 10 at 4 bits is 40 bits, which
  // becomes 8 bytes.
  const std::size_t stride = (static_cast<std::size_t>(picture.width) * bits + 31) / 32 * 4;
  const std::size_t offset = 14 + 40 + 4 * static_cast<std::size_t>(colours);
  // Zero-filled, so compression (BI_RGB), image size and resolutions stay 0, and pad bits stay
  // clear for the |= packing below.
  Bytes b(offset + stride * static_cast<std::size_t>(picture.height), 0);
  b[0] = 'B';
  b[1] = 'M';
  le::put32(&b[2], static_cast<std::uint32_t>(b.size()));
  le::put32(&b[10], static_cast<std::uint32_t>(offset));
  le::put32(&b[14], 40);
  le::put32(&b[18], static_cast<std::uint32_t>(picture.width));
  // A positive height marks the rows as stored bottom-up.
  le::put32(&b[22], static_cast<std::uint32_t>(picture.height));
  le::put16(&b[26], 1);
  le::put16(&b[28], static_cast<std::uint16_t>(bits));
  le::put32(&b[46], static_cast<std::uint32_t>(colours));
  for (int i = 0; i < colours; ++i) {
    std::uint8_t rgb[3];
    paletteEntry(bits, i, rgb);
    // Palette entries are stored as blue, green, red, with the fourth byte left 0.
    b[54 + 4 * i] = rgb[2];
    b[55 + 4 * i] = rgb[1];
    b[56 + 4 * i] = rgb[0];
  }
  for (int y = 0; y < picture.height; ++y) {
    // Picture row y, counted from the top, lands in file row height - 1 - y.
    std::uint8_t* row = b.data() + offset + stride * static_cast<std::size_t>(picture.height - 1 - y);
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.at(x, y);
      if (bits == 24) {
        row[3 * x] = p[2];
        row[3 * x + 1] = p[1];
        row[3 * x + 2] = p[0];
      } else {
        const int perByte = 8 / bits;
        // The leftmost pixel takes the high bits. At 4 bits, x = 3 falls in byte 1 with shift 8 -
        // 4 * 2 = 0, the low nibble; at 1 bit, x = 0 shifts by 7.
        row[x / perByte] |= static_cast<std::uint8_t>(paletteIndex(bits, p) << (8 - bits * (1 + x % perByte)));
      }
    }
  }
  return b;
}

// 8-bit RGB, Adam7-interlaced when asked; fast compression.
inline Bytes pngFile(const Rgb& picture, bool interlaced) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Bytes out;
  // libpng jumps back here on any error after this point; the structs are freed and the failure
  // becomes an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the test picture");
  }
  // Every chunk libpng writes is appended to out, found again through the io pointer; no flush
  // function is given.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + length);
      },
      nullptr);
  png_set_compression_level(png, 1);
  // 8-bit RGB matches Rgb's 3-byte pixels, so picture rows go to libpng unchanged.
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // This returns 7 for Adam7 and 1 otherwise. Every row is supplied on each pass, and libpng keeps
  // the pixels belonging to that pass.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < picture.height; ++y) png_write_row(png, const_cast<png_bytep>(picture.at(0, y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// 1 or 8 bits, one plane, RLE runs within each scanline, bytes-per-line
// rounded up to even. 8 bits ends with the 256-colour palette.
inline Bytes pcxFile(const Rgb& picture, int bits) {
  const std::size_t needed = (static_cast<std::size_t>(picture.width) * bits + 7) / 8;
  // Width 13 at 1 bit needs 2 bytes and stays at 2; width 3 at 8 bits needs 3 and becomes 4.
  const std::size_t bytesPerLine = (needed + 1) / 2 * 2;
  Bytes b(128, 0);
  b[0] = 0x0A;
  b[1] = 5;
  b[2] = 1;
  b[3] = static_cast<std::uint8_t>(bits);
  // The maximum x and y are inclusive, with the minimum at bytes 4 to 7 left 0, so width - 1 and
  // height - 1 are stored.
  le::put16(&b[8], static_cast<std::uint16_t>(picture.width - 1));
  le::put16(&b[10], static_cast<std::uint16_t>(picture.height - 1));
  b[65] = 1;
  le::put16(&b[66], static_cast<std::uint16_t>(bytesPerLine));
  le::put16(&b[68], 1);
  std::vector<std::uint8_t> line(bytesPerLine);
  for (int y = 0; y < picture.height; ++y) {
    // Cleared for each row, so padding bytes are 0 and the 1-bit |= starts from clear bits.
    std::fill(line.begin(), line.end(), 0);
    for (int x = 0; x < picture.width; ++x) {
      const int i = paletteIndex(bits, picture.at(x, y));
      if (bits == 8)
        line[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(i);
      else
        line[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(i << (7 - x % 8));
    }
    for (std::size_t x = 0; x < line.size();) {
      std::size_t run = 1;
      while (x + run < line.size() && run < 63 && line[x + run] == line[x]) ++run;
      // A lone byte of 0xC0 or more must go out as a run of 1, or a reader would take it for a
      // count. For example, 00 00 00 C5 becomes C3 00 C1 C5.
      if (run > 1 || line[x] >= 0xC0) b.push_back(static_cast<std::uint8_t>(0xC0 | run));
      b.push_back(line[x]);
      x += run;
    }
  }
  if (bits == 8) {
    // The trailing VGA palette is a 0x0C marker and 256 RGB triples; entries past the 252-entry
    // cube are written black.
    b.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
      std::uint8_t rgb[3] = {0, 0, 0};
      if (i < entries(8)) paletteEntry(8, i, rgb);
      b.insert(b.end(), rgb, rgb + 3);
    }
  }
  return b;
}

}  // namespace test_pictures
