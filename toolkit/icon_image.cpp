#include "toolkit/icon_image.h"

#include <cstring>

#include "toolkit/checkerboard.h"
#include "toolkit/colour.h"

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

QRgb shownPixel(icon::Pixel pixel, icon::Cell cell) {
  return toQRgb(
      overCheckerboard(icon::rgb(pixel.red, pixel.green, pixel.blue), pixel.alpha, cell.column, cell.row));
}

QImage shownOverCheckerboard(const icon::Image& image) {
  if (!icon::isValid(image)) return {};
  QImage out(image.side, image.side, QImage::Format_RGB32);
  const std::uint8_t* bgra = image.bgra.data();
  for (int row = 0; row < image.side; ++row) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
    for (int column = 0; column < image.side; ++column, bgra += 4) {
      // Most pixels of an icon are opaque: their colour is all there is to show.
      line[column] = bgra[3] == 255 ? qRgb(bgra[2], bgra[1], bgra[0])
                                    : shownPixel({bgra[0], bgra[1], bgra[2], bgra[3]}, {column, row});
    }
  }
  return out;
}

}  // namespace toolkit
