/*
 * Maps each format to a constant table of its images, smallest first, and derives from that table
 * how much detail a picture must be read with. imagesOf returns a span over these static arrays,
 * so callers hold no copy; pictureDetail scans the same span.
 */
#include "convert/format.h"

#include <algorithm>

#include "toolkit/picture.h"

namespace convert {
namespace {

using icon::Storage;

// The classic formats store 24-bit colour with a 1-bit mask.
constexpr ImageLayout single16Images[] = {{16, Storage::colour24WithMask}};
constexpr ImageLayout single32Images[] = {{32, Storage::colour24WithMask}};
constexpr ImageLayout bothImages[] = {{16, Storage::colour24WithMask}, {32, Storage::colour24WithMask}};
// Every size of the app icon table for context menus and title bars, the
// taskbar and Start at 100 to 400 % scaling.
constexpr ImageLayout multiSizeImages[] = {
    {16, Storage::colour32WithMask}, {20, Storage::colour32WithMask}, {24, Storage::colour32WithMask},
    {30, Storage::colour32WithMask}, {32, Storage::colour32WithMask}, {36, Storage::colour32WithMask},
    {40, Storage::colour32WithMask}, {48, Storage::colour32WithMask}, {60, Storage::colour32WithMask},
    {64, Storage::colour32WithMask}, {72, Storage::colour32WithMask}, {80, Storage::colour32WithMask},
    {96, Storage::colour32WithMask}, {icon::largestImageSide, Storage::png},
};
// The sizes browsers and a site shortcut use.
constexpr ImageLayout faviconImages[] = {
    {16, Storage::colour32WithMask}, {32, Storage::colour32WithMask}, {48, Storage::colour32WithMask}};

}  // namespace

std::span<const ImageLayout> imagesOf(Format format) {
  switch (format) {
    case Format::single16: return single16Images;
    case Format::single32: return single32Images;
    case Format::both: return bothImages;
    case Format::multiSize: return multiSizeImages;
    case Format::favicon: return faviconImages;
  }
  // Reached only for a value outside the enumerators; the empty span makes pictureDetail fall back
  // to toolkit::largestDrawnSide alone.
  return {};
}

// For single32 the largest side is 32, so the result is 64 unless toolkit::largestDrawnSide
// exceeds 32.
int pictureDetail(Format format) {
  int largest = 0;
  for (const ImageLayout& image : imagesOf(format)) largest = std::max(largest, image.side);
  return 2 * std::max(largest, toolkit::largestDrawnSide);
}

}  // namespace convert
