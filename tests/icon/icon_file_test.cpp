// The icon file writer and reader against files built here field by field
// from the file format: every bitmap depth and PNG entries at every side,
// the layouts the program has always written, and hostile files.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "icon/icon_file.h"
#include "readers/byte_order.h"
#include "readers/png_writer.h"

namespace {

using icon::Bytes;
using icon::Icon;
using icon::Image;
using icon::Pixel;
using icon::Storage;

// 20 is no classic size, and 255 and 256 test the edges; 256 goes into the one-byte directory
// fields as 0.
constexpr std::array sides{1, 16, 20, 255, 256};
// Opaque, alpha 0, the faintest visible alpha, and 127 and 128 either side of the point where a
// 24-bit entry turns opaque.
constexpr std::array<std::uint8_t, 5> alphas{255, 0, 1, 127, 128};

// A pattern of colours and every kind of alpha; alpha 0 pixels keep a colour.
Pixel patternPixel(int x, int y) {
  // Blue is x, green y, red x XOR 3y cut to a byte, and alpha cycles through alphas by x + 2y;
  // (1,1) gives blue 1, green 1, red 2, alpha 127.
  return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ (3 * y)),
          alphas[static_cast<std::size_t>(x + 2 * y) % alphas.size()]};
}

// Builds a square image of the given side and storage and sets every pixel from pixel(x, y), top
// row first.
Image imageOf(int side, Storage storage, const std::function<Pixel(int, int)>& pixel) {
  Image image = icon::blankImage(side, storage);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) icon::setPixel(image, {x, y}, pixel(x, y));
  return image;
}

// --- Files built from the format ------------------------------------------

void put16(Bytes& b, std::size_t at, std::uint32_t v) { le::put16(b.data() + at, static_cast<std::uint16_t>(v)); }
// Little-endian writes at a byte offset; the vector must already reach at + 4.
void put32(Bytes& b, std::size_t at, std::uint32_t v) { le::put32(b.data() + at, v); }

struct Entry {
  int side;
  Bytes data;
};

// Header (reserved 0, type, count), one 16-byte entry an image (width and
// height bytes, colour count 0, reserved 0, planes 1, bit count 32, length,
// offset), then the images' data in order.
Bytes iconFile(const std::vector<Entry>& entries, std::uint16_t type = 1) {
  // The zeros leave the reserved fields and colour count at 0; only type, count, sizes, planes,
  // bit count, length and offset are set.
  Bytes file(6 + 16 * entries.size(), 0);
  put16(file, 2, type);
  put16(file, 4, static_cast<std::uint32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    // One byte each for width and height, so side 256 goes in as 0.
    file[entry] = file[entry + 1] = static_cast<std::uint8_t>(entries[i].side % 256);
    put16(file, entry + 4, 1);
    put16(file, entry + 6, 32);
    put32(file, entry + 8, static_cast<std::uint32_t>(entries[i].data.size()));
    // The offset is the file's length before this entry's data is appended, so the data follows
    // the directory back to back in entry order; with one entry it sits at 22.
    put32(file, entry + 12, static_cast<std::uint32_t>(file.size()));
    file.insert(file.end(), entries[i].data.begin(), entries[i].data.end());
  }
  return file;
}

// bits32WithoutMask is a 32-bit bitmap whose AND mask is left off.
enum class Depth { bits1, bits4, bits8, bits24, bits32, bits32WithoutMask, png };

constexpr unsigned bitsOf(Depth depth) {
  switch (depth) {
    case Depth::bits1: return 1;
    case Depth::bits4: return 4;
    case Depth::bits8: return 8;
    case Depth::bits24: return 24;
    default: return 32;
  }
}

const char* nameOf(Depth depth) {
  switch (depth) {
    case Depth::bits1: return "1-bit";
    case Depth::bits4: return "4-bit";
    case Depth::bits8: return "8-bit";
    case Depth::bits24: return "24-bit";
    case Depth::bits32: return "32-bit";
    case Depth::bits32WithoutMask: return "32-bit without AND mask";
    case Depth::png: return "PNG";
  }
  return "";
}

// Palette entry i of a depth: distinct colours.
Pixel paletteColour(int i) {
  // Green is 255 - i, so the 256 entries of an 8-bit table all differ; every entry is opaque.
  return {static_cast<std::uint8_t>(3 * i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(7 * i), 255};
}
// The index wraps at the table size: a 1-bit entry alternates 0 and 1 along a row, an 8-bit one
// uses indexes up to 255.
int paletteIndex(Depth depth, int x, int y) { return (x + 3 * y) % (1 << bitsOf(depth)); }
// Marks pixels whose 5x + y is a multiple of 7, such as (0,0), (1,2) and (2,4), for the AND mask
// of depths below 32.
bool masked(int x, int y) { return (5 * x + y) % 7 == 0; }

// The pixel the model should hold: a masked pixel of a depth below 32 is
// transparent black; 32-bit and PNG entries keep every byte.
Pixel expectedPixel(Depth depth, int x, int y) {
  // Palette depths give their table colour unless masked, 24-bit gives the pattern colour made
  // opaque, and the 32-bit kinds and PNG give the pattern pixel with its alpha byte.
  switch (depth) {
    case Depth::bits1:
    case Depth::bits4:
    case Depth::bits8: return masked(x, y) ? Pixel{} : paletteColour(paletteIndex(depth, x, y));
    case Depth::bits24: {
      Pixel p = patternPixel(x, y);
      p.alpha = 255;
      return masked(x, y) ? Pixel{} : p;
    }
    default: return patternPixel(x, y);
  }
}

// Depths up to 24 bits read into colour24WithMask, both 32-bit kinds into colour32WithMask.
Storage expectedStorage(Depth depth) {
  if (depth == Depth::png) return Storage::png;
  return bitsOf(depth) == 32 ? Storage::colour32WithMask : Storage::colour24WithMask;
}

// A bitmap entry: 40-byte info header with the height doubled, a colour
// table below 24 bits, colour rows bottom-up padded to 4 bytes, the AND mask
// the same way (left out when asked).
Bytes bitmapEntry(Depth depth, int side) {
  const unsigned bits = bitsOf(depth);
  // Rows are padded to 4 bytes: side 20 needs 60 bytes a row at 24 bits and 4 at 1 bit, and its
  // mask row takes 4 bytes too.
  const std::size_t colourStride = (static_cast<std::size_t>(side) * bits + 31) / 32 * 4;
  const std::size_t maskStride = (static_cast<std::size_t>(side) + 31) / 32 * 4;
  // Depths up to 8 bits carry a table of 2, 16 or 256 four-byte entries; 24 and 32 bits have none.
  const std::size_t paletteSize = bits <= 8 ? (std::size_t{1} << bits) : 0;
  Bytes dib(40 + 4 * paletteSize, 0);
  put32(dib, 0, 40);
  put32(dib, 4, static_cast<std::uint32_t>(side));
  // The height field counts colour and mask rows together, twice the side.
  put32(dib, 8, static_cast<std::uint32_t>(2 * side));
  put16(dib, 12, 1);
  put16(dib, 14, bits);
  for (std::size_t i = 0; i < paletteSize; ++i) {
    const Pixel c = paletteColour(static_cast<int>(i));
    // Table entries are blue, green, red, and a fourth byte left 0.
    dib[40 + 4 * i] = c.blue;
    dib[40 + 4 * i + 1] = c.green;
    dib[40 + 4 * i + 2] = c.red;
  }
  Bytes colour(colourStride * side, 0), mask(maskStride * side, 0);
  for (int y = 0; y < side; ++y) {
    const std::size_t row = static_cast<std::size_t>(side - 1 - y);  // bottom row first
    for (int x = 0; x < side; ++x) {
      std::uint8_t* c = colour.data() + row * colourStride;
      const Pixel p = patternPixel(x, y);
      if (bits <= 8) {
        // Pixels fill each byte from its top bits: at 4 bits x 0 shifts by 4 and x 1 by 0; at 1
        // bit x 3 shifts by 4 within byte 0.
        const int shift = 8 - static_cast<int>(bits) - static_cast<int>((static_cast<unsigned>(x) * bits) % 8);
        c[static_cast<std::size_t>(x) * bits / 8] |= static_cast<std::uint8_t>(paletteIndex(depth, x, y) << shift);
      } else {
        const std::uint8_t bgra[] = {p.blue, p.green, p.red, p.alpha};
        // Copies blue, green and red, and alpha as well at 32 bits.
        std::copy_n(bgra, bits / 8, c + static_cast<std::size_t>(x) * (bits / 8));
      }
      // At 32 bits the mask marks the alpha 0 pixels; below that it follows masked.
      const bool maskBit = bits == 32 ? p.alpha == 0 : masked(x, y);
      // Mask bits run from the top bit, so x 9 sets 0x40 in byte 1 of its row.
      if (maskBit) mask[row * maskStride + static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  dib.insert(dib.end(), colour.begin(), colour.end());
  // The mask follows the colour rows unless this depth drops it.
  if (depth != Depth::bits32WithoutMask) dib.insert(dib.end(), mask.begin(), mask.end());
  return dib;
}

Bytes pngEntry(int side) {
  const auto png = readers::encodePng(side, imageOf(side, Storage::png, patternPixel).bgra);
  // A failed encoding yields empty data, which the callers' checks refuse before any read.
  return png ? *png : Bytes{};
}

Bytes entryData(Depth depth, int side) { return depth == Depth::png ? pngEntry(side) : bitmapEntry(depth, side); }

// Compares side, storage and length first, then pixel by pixel, naming the first differing pixel
// with both values as blue, green, red, alpha.
testing::AssertionResult samePixels(const Image& have, const Image& want) {
  if (have.side != want.side || have.storage != want.storage || have.bgra.size() != want.bgra.size())
    return testing::AssertionFailure() << "side " << have.side << " storage " << static_cast<int>(have.storage)
                                       << ", want side " << want.side << " storage "
                                       << static_cast<int>(want.storage);
  for (int y = 0; y < have.side; ++y)
    for (int x = 0; x < have.side; ++x) {
      const Pixel h = icon::pixelAt(have, {x, y}), w = icon::pixelAt(want, {x, y});
      if (h != w)
        return testing::AssertionFailure()
               << "pixel " << x << "," << y << ": have " << int{h.blue} << "," << int{h.green} << "," << int{h.red}
               << "," << int{h.alpha} << ", want " << int{w.blue} << "," << int{w.green} << "," << int{w.red}
               << "," << int{w.alpha};
    }
  return testing::AssertionSuccess();
}

// --- Reading every depth, and writing what was read ------------------------

TEST(ReadIconFile, EveryDepthAndSideGivesItsPixelsAndWritesThemBack) {
  for (const Depth depth : {Depth::bits1, Depth::bits4, Depth::bits8, Depth::bits24, Depth::bits32,
                            Depth::bits32WithoutMask, Depth::png}) {
    for (const int side : sides) {
      SCOPED_TRACE(std::string(nameOf(depth)) + " at " + std::to_string(side));
      const Bytes data = entryData(depth, side);
      ASSERT_FALSE(data.empty()) << "the fixture was not made";
      for (const std::uint16_t type : {1, 2}) {  // icon and cursor
        // Type 1 and type 2 files holding the same entry must read alike.
        const auto read = icon::readIconFile(iconFile({{side, data}}, type));
        ASSERT_TRUE(read) << read.reason();
        ASSERT_EQ(read->images.size(), 1u);
        EXPECT_TRUE(samePixels(read->images[0], imageOf(side, expectedStorage(depth), [depth](int x, int y) {
                                 return expectedPixel(depth, x, y);
                               })));
      }
      // The round trip compares models, not bytes: the writer may lay the entry out unlike the
      // fixture, but reading its file again must give the same icon.
      const auto read = icon::readIconFile(iconFile({{side, data}}));
      ASSERT_TRUE(read);
      const auto written = icon::writeIconFile(*read);
      ASSERT_TRUE(written);
      const auto again = icon::readIconFile(*written);
      ASSERT_TRUE(again) << again.reason();
      EXPECT_EQ(*again, *read) << "read, written and read again";
    }
  }
}

TEST(ReadIconFile, KeepsDirectoryOrderAndSkipsWhatTheModelCannotHold) {
  Bytes notSquare = bitmapEntry(Depth::bits8, 16);
  // The width field says 8 while the height field still says 32, twice 16, so the entry is not
  // square.
  put32(notSquare, 4, 8);  // 8 wide, 16 high
  // Kept, in directory order: the 32 24-bit entry, the 16 PNG and the 1 32-bit entry; skipped: the
  // entry that is not square and the PNG 300 pixels wide.
  const Bytes file = iconFile({{32, bitmapEntry(Depth::bits24, 32)},
                               {16, notSquare},
                               {16, pngEntry(16)},
                               {0, *readers::encodePng(300, Bytes(300 * 300 * 4, 0x40))},
                               {1, bitmapEntry(Depth::bits32, 1)}});
  const auto read = icon::readIconFile(file);
  ASSERT_TRUE(read) << read.reason();
  ASSERT_EQ(read->images.size(), 3u);
  EXPECT_EQ(read->images[0].side, 32);
  EXPECT_EQ(read->images[1].storage, Storage::png);
  EXPECT_EQ(read->images[2].side, 1);

  EXPECT_FALSE(icon::readIconFile(iconFile({{16, notSquare}}))) << "nothing the model can hold";

  // Entries whose data overlaps an earlier one's are left out, whoever's
  // data they point at: a thousand entries cannot make one image a thousand.
  Bytes shared = iconFile({{16, pngEntry(16)}, {20, pngEntry(20)}, {16, pngEntry(16)}});
  ASSERT_EQ(icon::readIconFile(shared)->images.size(), 3u);
  // Offsets of the first and third directory entries, 16 bytes each after the 6-byte header.
  const std::size_t first = 6, third = 6 + 2 * 16;
  for (const std::uint32_t surplus : {0, 1}) {  // the first's data, and one byte of the second's more
    // The third entry now points at the first entry's data; with surplus 1 its length runs one
    // byte into the second's, which iconFile placed right after.
    put32(shared, third + 12, *le::read32(shared, first + 12));
    put32(shared, third + 8, *le::read32(shared, first + 8) + surplus);
    const auto read = icon::readIconFile(shared);
    ASSERT_TRUE(read) << read.reason();
    // The third entry is dropped and the first two stay.
    EXPECT_EQ(read->images.size(), 2u) << "surplus " << surplus;
  }
}

TEST(ReadIconFile, ThirtyTwoBitsWithEveryAlphaZeroIsReadByItsMaskKeepingItsColours) {
  const int side = 16;
  Bytes data = bitmapEntry(Depth::bits32, side);
  // Colour data starts at 40 with no table at 32 bits, and every fourth byte from 43 is an alpha,
  // so all alphas become 0 while the mask still marks only the pattern's alpha 0 pixels.
  for (std::size_t at = 40 + 3; at < 40 + 4 * side * side; at += 4) data[at] = 0;
  const auto read = icon::readIconFile(iconFile({{side, data}}));
  ASSERT_TRUE(read) << read.reason();
  EXPECT_TRUE(samePixels(read->images[0], imageOf(side, Storage::colour32WithMask, [](int x, int y) {
                           Pixel p = patternPixel(x, y);
                           // Where the mask bit is set the pixel reads as alpha 0; every other
                           // pixel is opaque, colours kept throughout.
                           return Pixel{p.blue, p.green, p.red, std::uint8_t(p.alpha == 0 ? 0 : 255)};
                         })));
  // Written again and read, it keeps every byte of its pixels.
  const auto again = icon::readIconFile(*icon::writeIconFile(*read));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *read);
}

// --- Writing ----------------------------------------------------------------

TEST(WriteIconFile, LaysOutAnyListAndKeepsWhatEachStorageHolds) {
  Icon icon;
  for (const Storage storage : {Storage::colour24WithMask, Storage::png, Storage::colour32WithMask})
    for (const int side : sides) icon.images.push_back(imageOf(side, storage, patternPixel));
  const auto file = icon::writeIconFile(icon);
  ASSERT_TRUE(file);

  // The directory, field by field: PNG data first after it, in list order,
  // then the bitmaps in list order, back to back up to the end of the file.
  const std::size_t count = icon.images.size();
  ASSERT_EQ(le::read16(*file, 0), 0);
  ASSERT_EQ(le::read16(*file, 2), 1);
  ASSERT_EQ(le::read16(*file, 4), count);
  // PNG data starts right after the directory; pngEnd adds every PNG entry's length to find where
  // the bitmaps begin.
  std::size_t nextPng = 6 + 16 * count, pngEnd = nextPng;
  for (std::size_t i = 0; i < count; ++i)
    if (icon.images[i].storage == Storage::png) pngEnd += *le::read32(*file, 6 + 16 * i + 8);
  std::size_t nextBitmap = pngEnd;
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const Image& image = icon.images[i];
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ((*file)[entry], image.side % 256);
    EXPECT_EQ((*file)[entry + 1], image.side % 256);
    EXPECT_EQ((*file)[entry + 2], 0);
    const bool is24 = image.storage == Storage::colour24WithMask;
    // A 24-bit entry writes planes and bit count as 0 in the directory; 32-bit and PNG entries
    // write 1 and 32.
    EXPECT_EQ(le::read16(*file, entry + 4), is24 ? 0 : 1);
    EXPECT_EQ(le::read16(*file, entry + 6), is24 ? 0 : 32);
    const std::uint32_t length = *le::read32(*file, entry + 8), offset = *le::read32(*file, entry + 12);
    if (image.storage == Storage::png) {
      EXPECT_EQ(offset, nextPng);
      // Byte 1 of the PNG signature is 'P'.
      EXPECT_EQ((*file)[offset + 1], 'P');
      nextPng += length;
      continue;
    }
    EXPECT_EQ(offset, nextBitmap);
    const std::size_t side = static_cast<std::size_t>(image.side);
    // For side 20 at 24 bits: colour 60 x 20 = 1200 bytes, mask 4 x 20 = 80, so the entry is 40 +
    // 1280 = 1320 bytes.
    const std::size_t colour = (side * (is24 ? 24 : 32) + 31) / 32 * 4 * side, mask = (side + 31) / 32 * 4 * side;
    EXPECT_EQ(length, 40 + colour + mask);
    EXPECT_EQ(le::read32(*file, offset), 40u);
    EXPECT_EQ(le::read32(*file, offset + 4), side);
    EXPECT_EQ(le::read32(*file, offset + 8), 2 * side);
    EXPECT_EQ(le::read16(*file, offset + 12), 1);
    EXPECT_EQ(le::read16(*file, offset + 14), is24 ? 24 : 32);
    // The info header's image size field holds colour plus mask bytes.
    EXPECT_EQ(le::read32(*file, offset + 20), colour + mask);
    nextBitmap += length;
  }
  EXPECT_EQ(nextPng, pngEnd);
  // The bitmaps run to the last byte of the file with no gap.
  EXPECT_EQ(nextBitmap, file->size());

  // Read back: 32-bit and PNG pixel for pixel, 24-bit opaque from alpha 128
  // and transparent black below.
  const auto read = icon::readIconFile(*file);
  ASSERT_TRUE(read) << read.reason();
  ASSERT_EQ(read->images.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    const Image& image = icon.images[i];
    SCOPED_TRACE("image " + std::to_string(i) + ", side " + std::to_string(image.side));
    if (image.storage != Storage::colour24WithMask) {
      EXPECT_TRUE(samePixels(read->images[i], image));
      continue;
    }
    // A 24-bit image keeps no alpha: below 128 a pixel reads back transparent black, from 128 up
    // opaque in its colour.
    EXPECT_TRUE(samePixels(read->images[i], imageOf(image.side, image.storage, [](int x, int y) {
                             Pixel p = patternPixel(x, y);
                             return p.alpha < 128 ? Pixel{} : Pixel{p.blue, p.green, p.red, 255};
                           })));
  }
}

TEST(WriteIconFile, RefusesAnEmptyListAndImagesNoFileHolds) {
  EXPECT_FALSE(icon::writeIconFile(Icon{}));
  // A zero side, side 257, and a 24-bit image one byte short; each is paired with a valid image so
  // the refusal comes from the bad one.
  for (const Image& bad : {Image{0, Storage::colour32WithMask, {}}, Image{257, Storage::png, Bytes(257 * 257 * 4)},
                           Image{16, Storage::colour24WithMask, Bytes(16 * 16 * 4 - 1)}}) {
    SCOPED_TRACE(bad.side);
    EXPECT_FALSE(icon::writeIconFile(Icon{{icon::blankImage(16, Storage::png), bad}}));
  }
}

// FNV-1a, enough to pin a file's bytes.
std::uint64_t hashOf(const Bytes& bytes) {
  // The 64-bit FNV offset basis and prime.
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001B3u;
  return hash;
}

// What the converter lays out for a 1-bit mask: transparent black below
// alpha 128, every other pixel its colour, opaque.
Pixel classicPixel(int x, int y) {
  const Pixel p = patternPixel(x, y);
  return p.alpha < 128 ? Pixel{} : Pixel{p.blue, p.green, p.red, 255};
}

TEST(WriteIconFile, GivesTheBytesOfTheFilesWrittenBeforeTheModel) {
  // Hashes of the files the program wrote for these images before the model
  // (the 24-bit template files, and the five-image multi-size file).
  const auto classic = [](int side) { return imageOf(side, Storage::colour24WithMask, classicPixel); };
  const auto alpha = [](int side, Storage storage) { return imageOf(side, storage, patternPixel); };
  struct Case {
    const char* name;
    Icon icon;
    std::size_t length;
    std::uint64_t hash;
  };
  // 894 is the 6-byte header, one 16-byte entry, the 40-byte info header, 768 colour bytes and 64
  // mask bytes; 32x32 gives 3262, and both together 6 + 32 + 872 + 3240 = 4150.
  const Case cases[] = {
      {"16x16", {{classic(16)}}, 894, 0x4f15464b4d61492f},
      {"32x32", {{classic(32)}}, 3262, 0xb545a6b328396fdb},
      {"16x16 and 32x32", {{classic(16), classic(32)}}, 4150, 0xa63695bf9bf7483b},
      {"multi-size of five",
       {{alpha(16, Storage::colour32WithMask), alpha(24, Storage::colour32WithMask),
         alpha(32, Storage::colour32WithMask), alpha(48, Storage::colour32WithMask), alpha(256, Storage::png)}},
       28770,
       0x5107a03d13c33927},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = icon::writeIconFile(c.icon);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), c.length);
    // Prints the written file's hash in hex when it differs.
    EXPECT_EQ(hashOf(*file), c.hash) << std::hex << "0x" << hashOf(*file);
  }
}

// --- Hostile files ----------------------------------------------------------

Bytes mixedFile() {
  // A 4-bit bitmap, a PNG and a 32-bit bitmap, so the truncated and hostile cases meet every kind
  // of entry.
  return iconFile({{16, bitmapEntry(Depth::bits4, 16)}, {20, pngEntry(20)}, {16, bitmapEntry(Depth::bits32, 16)}});
}

TEST(ReadIconFile, EveryTruncatedPrefixIsRefusedWithAReason) {
  const Bytes whole = mixedFile();
  ASSERT_TRUE(icon::readIconFile(whole));
  // Every prefix, from no bytes to all but the last, must be refused with a nonempty reason; the
  // last byte ends the 32-bit entry's mask.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const auto read = icon::readIconFile(readers::ByteView(whole).first(length));
    ASSERT_FALSE(read) << "cut to " << length << " of " << whole.size();
    ASSERT_FALSE(read.reason().empty()) << "cut to " << length;
  }
}

TEST(ReadIconFile, HostileDirectoriesAndClaimsAreRefusedWithAReason) {
  struct Case {
    const char* name;
    std::function<Bytes()> make;
    const char* reason;
  };
  // Directory entries sit at 6 + 16i with length at +8 and offset at +12, so 6 + 16 + 12 is the
  // second entry's offset and 6 + 8 the first's length.
  const Case cases[] = {
      {"not an icon", [] { Bytes b = mixedFile(); put16(b, 2, 3); return b; }, "not an icon file"},
      {"no entries", [] { Bytes b = mixedFile(); put16(b, 4, 0); return b; }, "icon without images"},
      {"65535 entries in a file of three", [] { Bytes b = mixedFile(); put16(b, 4, 65535); return b; },
       "truncated icon directory"},
      {"an entry past the end", [] { Bytes b = mixedFile(); put32(b, 6 + 16 + 12, static_cast<std::uint32_t>(b.size())); return b; },
       "icon image past the end of the file"},
      {"an entry's length wraps in 32 bits", [] { Bytes b = mixedFile(); put32(b, 6 + 8, 0xFFFFFFFFu); return b; },
       "icon image past the end of the file"},
      {"an entry inside the directory", [] { Bytes b = mixedFile(); put32(b, 6 + 12, 6); return b; },
       "icon image inside the directory"},
      {"a 256x256 32-bit bitmap in 200 bytes",
       [] {
         // The 1-pixel header's size fields are raised to 256, the height doubled; cut to 178
         // bytes the file is 22 + 178 = 200 bytes, far short of 256 x 256 x 4.
         Bytes dib = bitmapEntry(Depth::bits32, 1);
         put32(dib, 4, 256);
         put32(dib, 8, 512);
         dib.resize(200 - 22, 0);
         return iconFile({{0, dib}});
       },
       "truncated pixel data"},
      {"a bitmap of 1000x1000 claimed",
       [] {
         // The size fields claim 1000 square, beyond the 256 the model holds.
         Bytes dib = bitmapEntry(Depth::bits32, 1);
         put32(dib, 4, 1000);
         put32(dib, 8, 2 * 1000);
         return iconFile({{0, dib}});
       },
       "no square icon image of at most 256 pixels"},
      {"an 8-bit bitmap without its AND mask",
       [] {
         Bytes dib = bitmapEntry(Depth::bits8, 16);
         // The 16 mask rows of 4 bytes each are cut off.
         dib.resize(dib.size() - 4 * 16);
         return iconFile({{16, dib}});
       },
       "truncated AND mask"},
      {"1025 images of 256 claimed by their headers",
       [] {
         // Only the 40-byte info header, claiming 256 square; iconFile gives each of the 1025
         // entries its own copy, so none overlaps another and the expected refusal is for their
         // combined size rather than their missing pixels.
         Bytes header = bitmapEntry(Depth::bits32, 1);
         header.resize(40);
         put32(header, 4, 256);
         put32(header, 8, 512);
         return iconFile(std::vector<Entry>(1025, Entry{0, header}));
       },
       "icon images too large together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = icon::readIconFile(c.make());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.reason(), c.reason);
  }
}

}  // namespace
