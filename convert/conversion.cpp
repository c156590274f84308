#include "convert/conversion.h"

#include <QRect>
#include <algorithm>
#include <array>
#include <span>

#include "convert/resample.h"
#include "icon/multi_size.h"
#include "icon/operations.h"
#include "readers/png_writer.h"

namespace convert {
namespace {

using icon::Size;

// Where the picture goes in a square of this side.
QRect placement(QSize picture, int side, Options options) {
  if (!options.keepProportions) return QRect(0, 0, side, side);
  const QSize fitted = picture.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  return QRect((side - fitted.width()) / 2, (side - fitted.height()) / 2, fitted.width(), fitted.height());
}

// No pixel less than fully opaque, whatever the picture's format allows.
bool isOpaque(const toolkit::Picture& picture, const QImage& image) {
  if (!picture.hasTransparency) return true;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    if (!std::all_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 0xFF; })) return false;
  }
  return true;
}

// What is drawn into `place` of a square of this side: an icon file gives
// the image it holds for the size, or the next larger; a drawing is rendered
// at exactly the size it takes.
QImage sourceFor(const toolkit::Picture& picture, int side, QRect place) {
  return picture.document.empty() ? picture.imageFor(side) : picture.drawnAt(place.size());
}

// The square's pixels, straight alpha, top row first: `source` area-averaged
// into `place`, transparent where the picture does not reach.
std::vector<std::uint32_t> averagedFrom(const QImage& source, QRect place, int side) {
  std::vector<std::uint32_t> square(static_cast<std::size_t>(side) * side, 0);
  const Pixels pixels = areaAverage(source, place.width(), place.height());
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      square[static_cast<std::size_t>(place.y() + y) * side + place.x() + x] =
          pixels.argb[static_cast<std::size_t>(y) * pixels.width + x];
  return square;
}

std::vector<std::uint32_t> averaged(const toolkit::Picture& picture, int side, Options options) {
  const QRect place = placement(picture.imageFor(side).size(), side, options);
  return averagedFrom(sourceFor(picture, side, place), place, side);
}

// averaged for each side; a drawing is rendered at all their sizes in one
// start of the drawing helper.
std::vector<std::vector<std::uint32_t>> averagedSides(const toolkit::Picture& picture, std::span<const int> sides,
                                                      Options options) {
  std::vector<QRect> places;
  std::vector<QSize> sizes;
  for (const int side : sides) {
    places.push_back(placement(picture.imageFor(side).size(), side, options));
    sizes.push_back(places.back().size());
  }
  const std::vector<QImage> drawings = picture.document.empty() ? std::vector<QImage>{} : picture.drawnAt(sizes);
  std::vector<std::vector<std::uint32_t>> squares;
  for (std::size_t i = 0; i < sides.size(); ++i)
    squares.push_back(averagedFrom(drawings.empty() ? picture.imageFor(sides[i]) : drawings[i], places[i], sides[i]));
  return squares;
}

// The square as drawn for a format with a 1-bit mask.
std::vector<std::uint32_t> drawn(const toolkit::Picture& picture, int side, Options options) {
  const QImage source = sourceFor(picture, side, placement(picture.imageFor(side).size(), side, options));
  if (!options.keepProportions && source.width() >= side && source.height() >= side && isOpaque(picture, source)) {
    // Opaque pictures stretched and reduced to the square go through the
    // canvases' smooth scaling, as they always did: their icons stay byte
    // for byte those of earlier versions.
    const QImage scaled = toolkit::smoothlyScaled(source, QSize(side, side));
    std::vector<std::uint32_t> square(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
      for (int x = 0; x < side; ++x) square[static_cast<std::size_t>(y) * side + x] = line[x] | 0xFF000000u;
    }
    return square;
  }
  return averaged(picture, side, options);
}

enum class Transparency { oneBitMask, fullAlpha };

// The image rows bottom-up, as icon files store them. A 1-bit mask keeps
// transparent pixels black with alpha 0 and every other pixel its own
// colour, opaque; full alpha keeps every pixel as it is.
Image asImage(const std::vector<std::uint32_t>& square, Size size, Transparency transparency) {
  const int side = icon::side(size);
  Image image{size, {}, {}};
  image.pixelBlock.reserve(icon::colourBitmapLength(size));
  image.alpha.reserve(static_cast<std::size_t>(side) * side);
  for (int row = side - 1; row >= 0; --row) {
    for (int x = 0; x < side; ++x) {
      QRgb pixel = square[static_cast<std::size_t>(row) * side + x];
      if (transparency == Transparency::oneBitMask) pixel = qAlpha(pixel) >= opaqueFrom ? pixel | 0xFF000000u : 0;
      image.pixelBlock.insert(image.pixelBlock.end(), {static_cast<std::uint8_t>(qBlue(pixel)),
                                                       static_cast<std::uint8_t>(qGreen(pixel)),
                                                       static_cast<std::uint8_t>(qRed(pixel))});
      image.alpha.push_back(static_cast<std::uint8_t>(qAlpha(pixel)));
    }
  }
  return image;
}

// Blue, green, red, alpha, top row first.
icon::AlphaImage asAlphaImage(const std::vector<std::uint32_t>& square, int side) {
  icon::AlphaImage image{side, icon::Bytes(icon::alphaColourLength(side))};
  std::uint8_t* out = image.bgra.data();
  for (const std::uint32_t pixel : square) {
    *out++ = static_cast<std::uint8_t>(qBlue(pixel));
    *out++ = static_cast<std::uint8_t>(qGreen(pixel));
    *out++ = static_cast<std::uint8_t>(qRed(pixel));
    *out++ = static_cast<std::uint8_t>(qAlpha(pixel));
  }
  return image;
}

}  // namespace

icon::Bytes transparencyMask(const Image& image) {
  const int side = icon::side(image.size);
  const std::size_t stride = static_cast<std::size_t>((side + 31) / 32) * 4;
  icon::Bytes mask(stride * side, 0);
  for (int row = 0; row < side; ++row)
    for (int x = 0; x < side; ++x)
      if (image.alpha[static_cast<std::size_t>(row) * side + x] == 0)
        mask[stride * row + static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return mask;
}

std::optional<Icon> convert(icon::Layout layout, const Pictures& pictures, Options options) {
  if (!pictures.first) return std::nullopt;
  const icon::FileLayout& placements = icon::fileLayout(layout);
  Icon result{icon::blankIcon(layout), {}};
  for (std::size_t i = 0; i < placements.imageCount; ++i) {
    const icon::ImagePlacement& placed = placements.images[i];
    // Without a second picture, every size is made from the first.
    const toolkit::Picture& picture = i == 0 || !pictures.second ? *pictures.first : *pictures.second;
    Image image = asImage(drawn(picture, icon::side(placed.size), options), placed.size, Transparency::oneBitMask);
    if (!icon::splice(result.file, placed.colourBitmap, image.pixelBlock) ||
        !icon::splice(result.file, placed.transparencyMask, transparencyMask(image)))
      return std::nullopt;
    result.images.push_back(std::move(image));
  }
  return result;
}

std::optional<Icon> convertMultiSize(const toolkit::PictureBytes& picture, Options options) {
  const toolkit::PictureRef detailed = toolkit::pictureWithDetail(picture, multiSizeDetail);
  if (!detailed) return std::nullopt;
  std::vector<icon::AlphaImage> bitmaps;
  Icon result;
  std::array<int, icon::multiSizeImageCount> sides{};
  std::ranges::copy(icon::multiSizeBitmapSides, sides.begin());
  sides.back() = icon::multiSizePngSide;
  std::vector<std::vector<std::uint32_t>> squares = averagedSides(*detailed, sides, options);
  for (std::size_t i = 0; i < icon::multiSizeBitmapSides.size(); ++i) {
    const int side = sides[i];
    for (const Size size : {Size::x16, Size::x32})
      if (side == icon::side(size)) result.images.push_back(asImage(squares[i], size, Transparency::fullAlpha));
    bitmaps.push_back(asAlphaImage(squares[i], side));
  }
  const icon::AlphaImage large = asAlphaImage(squares.back(), icon::multiSizePngSide);
  const auto png = readers::encodePng(large.side, large.bgra);
  if (!png) return std::nullopt;
  auto file = icon::multiSizeIcon(bitmaps, *png);
  if (!file) return std::nullopt;
  result.file = std::move(*file);
  return result;
}

std::optional<icon::Bytes> commit(icon::Layout layout, const icon::Bytes& outputIcon, const icon::Bytes& working16,
                                  const icon::Bytes& working32) {
  switch (layout) {
    case icon::Layout::single16:
      if (icon::layoutOf(working16) != icon::Layout::single16) return std::nullopt;
      return working16;
    case icon::Layout::single32:
      if (icon::layoutOf(working32) != icon::Layout::single32) return std::nullopt;
      return working32;
    case icon::Layout::both: {
      // The converted file keeps its own header and directory.
      icon::Bytes merged = outputIcon;
      if (!icon::merge(merged, working16, working32)) return std::nullopt;
      return merged;
    }
  }
  return std::nullopt;
}

std::optional<icon::Bytes> commitMultiSize(const icon::Bytes& outputIcon, const icon::Bytes& working16,
                                           const icon::Bytes& working32) {
  icon::Bytes merged = outputIcon;
  if (!icon::mergeMultiSize(merged, working16, working32)) return std::nullopt;
  return merged;
}

}  // namespace convert
