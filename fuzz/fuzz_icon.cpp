// ICO and CUR reader on arbitrary bytes, PNG entries included: the largest
// image at the toolkit's minSide, as the program reads it for the preview,
// and the other images at full size, as it reads them for the icon sizes;
// then the whole file into the icon model, which written and read again must
// come back the same.

#include <algorithm>

#include "fuzz/raster_check.h"
#include "icon/icon_file.h"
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

  const auto model = icon::readIconFile(bytes);
  if (!model) return 0;
  for (const icon::Image& image : model->images)
    if (!icon::isValid(image)) std::abort();
  const auto written = icon::writeIconFile(*model);
  if (!written) std::abort();
  const auto again = icon::readIconFile(*written);
  if (!again || *again != *model) std::abort();
  return 0;
}
