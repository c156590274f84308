// Format recognition from the first bytes, and the entry point that hands a
// file to its reader.

#include <algorithm>
#include <array>
#include <string_view>

#include "readers/common.h"
#include "readers/icon_file.h"
#include "readers/readers.h"

namespace readers {
namespace {

template <std::size_t N>
bool startsWith(ByteView bytes, const std::array<std::uint8_t, N>& magic) {
  return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

constexpr std::array<std::uint8_t, 2> bmpMagic{'B', 'M'};
constexpr std::array<std::uint8_t, 2> jpegMagic{0xFF, 0xD8};
constexpr std::array<std::uint8_t, 6> gif87Magic{'G', 'I', 'F', '8', '7', 'a'};
constexpr std::array<std::uint8_t, 6> gif89Magic{'G', 'I', 'F', '8', '9', 'a'};
constexpr std::array<std::uint8_t, 8> pngMagic{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Intel (little-endian) and Motorola (big-endian) byte order, each as classic
// TIFF and as BigTIFF.
constexpr std::array<std::uint8_t, 4> tiffIntelMagic{'I', 'I', 0x2A, 0x00};
constexpr std::array<std::uint8_t, 4> tiffMotorolaMagic{'M', 'M', 0x00, 0x2A};
constexpr std::array<std::uint8_t, 4> bigTiffIntelMagic{'I', 'I', 0x2B, 0x00};
constexpr std::array<std::uint8_t, 4> bigTiffMotorolaMagic{'M', 'M', 0x00, 0x2B};

// Six bytes "00 00 01 00 01 00" are common at the start of unrelated binary
// files, so the header alone is not enough: the first directory entry must be
// there too, with a non-empty image placed after the whole directory.
bool isIconDirectory(ByteView bytes, std::uint16_t type) {
  const auto directory = icon_file::readHeader(bytes);
  return directory && directory->type == type && icon_file::readEntry(bytes, *directory, 0);
}

// RIFF container of type WEBP.
bool isWebp(ByteView bytes) {
  constexpr std::array<std::uint8_t, 4> riff{'R', 'I', 'F', 'F'};
  constexpr std::array<std::uint8_t, 4> webp{'W', 'E', 'B', 'P'};
  return startsWith(bytes, riff) && bytes.size() >= 12 && std::equal(webp.begin(), webp.end(), bytes.begin() + 8);
}

// An ISO media file whose ftyp box names a HEIF or AVIF brand, major or
// compatible (phones write "heic" or "mif1" with others beside them).
bool isHeif(ByteView bytes) {
  constexpr std::size_t brandsAt = 16;  // after size, "ftyp", major brand, version
  constexpr std::array<std::uint8_t, 4> ftyp{'f', 't', 'y', 'p'};
  constexpr std::array<std::array<std::uint8_t, 4>, 8> brands{{{'h', 'e', 'i', 'c'}, {'h', 'e', 'i', 'x'},
                                                               {'h', 'e', 'i', 'm'}, {'h', 'e', 'i', 's'},
                                                               {'m', 'i', 'f', '1'}, {'a', 'v', 'i', 'f'},
                                                               {'m', 's', 'f', '1'}, {'a', 'v', 'i', 's'}}};
  if (bytes.size() < brandsAt || !std::equal(ftyp.begin(), ftyp.end(), bytes.begin() + 4)) return false;
  const std::size_t boxSize = be::get32(bytes.data());
  const std::size_t end = std::min(boxSize, bytes.size());
  const auto names = [&](std::size_t at) {
    return std::ranges::any_of(brands, [&](const auto& brand) { return std::equal(brand.begin(), brand.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)); });
  };
  if (names(8)) return true;
  for (std::size_t at = brandsAt; at + 4 <= end; at += 4)
    if (names(at)) return true;
  return false;
}

// XML text (after an optional byte-order mark and white space) whose first
// kilobytes open an <svg element.
bool isSvg(ByteView bytes) {
  constexpr std::size_t looked = 4096;
  constexpr std::array<std::uint8_t, 3> byteOrderMark{0xEF, 0xBB, 0xBF};
  constexpr std::string_view svgTag = "<svg";
  std::size_t at = startsWith(bytes, byteOrderMark) ? byteOrderMark.size() : 0;
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
  if (at >= bytes.size() || bytes[at] != '<') return false;
  const auto head = bytes.subspan(at, std::min(looked, bytes.size() - at));
  return std::search(head.begin(), head.end(), svgTag.begin(), svgTag.end()) != head.end();
}

bool isPcx(ByteView bytes) {
  constexpr std::array<std::uint8_t, 5> versions{0, 2, 3, 4, 5};
  ByteCursor in(bytes);
  const std::uint8_t manufacturer = in.u8();
  const std::uint8_t version = in.u8();
  const std::uint8_t encoding = in.u8();
  return in.ok() && manufacturer == 0x0A && std::ranges::find(versions, version) != versions.end() && encoding == 1;
}
}  // namespace

Format sniff(ByteView bytes) {
  if (startsWith(bytes, bmpMagic)) return Format::Bmp;
  if (startsWith(bytes, jpegMagic)) return Format::Jpeg;
  if (isIconDirectory(bytes, icon_file::iconType)) return Format::Icon;
  if (isIconDirectory(bytes, icon_file::cursorType)) return Format::Cursor;
  if (startsWith(bytes, gif87Magic) || startsWith(bytes, gif89Magic)) return Format::Gif;
  if (isPcx(bytes)) return Format::Pcx;
  if (startsWith(bytes, pngMagic)) return Format::Png;
  if (startsWith(bytes, tiffIntelMagic) || startsWith(bytes, tiffMotorolaMagic) ||
      startsWith(bytes, bigTiffIntelMagic) || startsWith(bytes, bigTiffMotorolaMagic))
    return Format::Tiff;
  if (isWebp(bytes)) return Format::Webp;
  if (isHeif(bytes)) return Format::Heif;
  if (isSvg(bytes)) return Format::Svg;
  return Format::Unknown;
}

Decoded readPicture(ByteView bytes, int minSide) {
  switch (sniff(bytes)) {
    case Format::Bmp: return readBmp(bytes, minSide);
    case Format::Jpeg: return readJpeg(bytes, minSide);
    case Format::Icon:
    case Format::Cursor: return readIcon(bytes, minSide);
    case Format::Gif: return readGif(bytes, minSide);
    case Format::Pcx: return readPcx(bytes, minSide);
    case Format::Png: return readPng(bytes, minSide);
    case Format::Tiff: return readTiff(bytes, minSide);
    case Format::Webp: return readWebp(bytes, minSide);
    case Format::Heif: return readHeif(bytes, minSide);
    case Format::Svg: return readSvg(bytes, minSide);
    case Format::Unknown: break;
  }
  return refuse("unknown format");
}

}  // namespace readers
