// ICO and CUR reader on arbitrary bytes, PNG entries included: the largest
// image at the toolkit's minSide, as the program reads it for the preview,
// and the other images at full size, as it reads them for the icon sizes.

#include <algorithm>

#include "fuzz/raster_check.h"
#include "readers/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const readers::ByteView bytes(data, size);
  const auto raster = readers::readIcon(bytes, fuzz::toolkitMinSide);
  if (raster && !raster->isIcon) std::abort();
  fuzz::requireSound(raster);
  const auto images = readers::readIconDirectory(bytes);
  if (!images) return 0;
  // A few are enough to reach every path; a directory may list thousands.
  const std::size_t count = std::min<std::size_t>(images->size(), 8);
  for (std::size_t i = 0; i < count; ++i) {
    const auto image = readers::readIconImage(bytes, (*images)[i]);
    if (image && !image->isIcon) std::abort();
    fuzz::requireSound(image);
  }
  if (readers::bestIconImage(*images, 16) >= images->size()) std::abort();
  return 0;
}
