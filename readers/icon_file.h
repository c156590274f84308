#pragma once
// Internal to the readers: the layout of icon and cursor files, shared by the
// icon reader and the sniffer, so the directory is read in one place.
//
// A 6-byte header (reserved 0, type 1 or 2, count > 0), then `count` 16-byte
// entries (width byte, height byte, colour-count byte, reserved,
// planes/hotspot x, bit count/hotspot y, size, offset), then the images.

#include <cstddef>
#include <cstdint>

#include "readers/raster.h"

namespace readers::icon_file {

inline constexpr std::size_t headerSize = 6;
inline constexpr std::size_t entrySize = 16;
inline constexpr std::uint16_t iconType = 1;
inline constexpr std::uint16_t cursorType = 2;

struct Entry {
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
};

struct Directory {
  std::uint16_t type = 0;
  std::uint16_t count = 0;
  std::uint64_t end = 0;  // the offset just past the last entry
};

// The header, checked: reserved 0, type 1 or 2, at least one entry.
Result<Directory> readHeader(ByteView bytes);

// Entry i (below directory.count), or a refusal when it lies past the end of
// `bytes` or its image is empty or starts inside the directory. Whether the
// image lies inside the file is left to the caller.
Result<Entry> readEntry(ByteView bytes, const Directory& directory, std::size_t i);

}  // namespace readers::icon_file
