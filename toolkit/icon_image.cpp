#include "toolkit/icon_image.h"

#include <cstring>

namespace toolkit {

QImage qImageOf(const icon::Image& image) {
  if (!icon::isValid(image)) return {};
  QImage out(image.side, image.side, QImage::Format_ARGB32);
  // Format_ARGB32 keeps each pixel as a native 32-bit 0xAARRGGBB: on a
  // little-endian machine its bytes are blue, green, red, alpha, as the model's.
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(image.side);
  for (int y = 0; y < image.side; ++y)
    std::memcpy(out.scanLine(y), image.bgra.data() + y * rowBytes, rowBytes);
  return out;
}

PictureRef pictureOf(const icon::Image& image) {
  QImage shown = qImageOf(image);
  if (shown.isNull()) return nullptr;
  Picture picture;
  picture.image = std::move(shown);
  picture.isIcon = true;
  picture.hasTransparency = true;
  return std::make_shared<const Picture>(std::move(picture));
}

}  // namespace toolkit
