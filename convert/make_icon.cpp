#include "convert/make_icon.h"

#include <QRect>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "convert/resample.h"
#include "icon/icon_file.h"
#include "toolkit/icon_image.h"

namespace convert {
namespace {

// Where alpha is below this after resizing, a 1-bit mask makes the pixel transparent.
constexpr int opaqueFrom = 128;

// Straight-alpha 0xAARRGGBB pixels of a square, top row first.
using Square = std::vector<std::uint32_t>;

Conversion failed(Failure why) { return {std::nullopt, why}; }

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

// Pixels of place's size put into `place` of a square; transparent where
// they do not reach.
Square placed(const Pixels& pixels, QRect place, int side) {
  Square square(static_cast<std::size_t>(side) * side, 0);
  for (int y = 0; y < pixels.height; ++y)
    std::copy_n(pixels.argb.begin() + static_cast<std::ptrdiff_t>(y) * pixels.width, pixels.width,
                square.begin() + static_cast<std::ptrdiff_t>(place.y() + y) * side + place.x());
  return square;
}

Square placed(const QImage& source, QRect place, int side) {
  return placed(areaAverage(source, place.width(), place.height()), place, side);
}

Square averaged(const toolkit::Picture& picture, int side, Options options) {
  const QRect place = placement(picture.imageFor(side).size(), side, options);
  return placed(sourceFor(picture, side, place), place, side);
}

// The square as the classic formats draw it.
Square drawnForMask(const toolkit::Picture& picture, int side, Options options) {
  const QImage source = sourceFor(picture, side, placement(picture.imageFor(side).size(), side, options));
  if (!options.keepProportions && source.width() >= side && source.height() >= side && isOpaque(picture, source)) {
    // Opaque pictures stretched and reduced to the square go through the
    // canvases' smooth scaling, as they always did: their icons stay byte
    // for byte those of earlier versions.
    const QImage scaled = toolkit::smoothlyScaled(source, QSize(side, side));
    Square square(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
      for (int x = 0; x < side; ++x) square[static_cast<std::size_t>(y) * side + x] = line[x] | 0xFF000000u;
    }
    return square;
  }
  return averaged(picture, side, options);
}

// The model's image of a square. A 1-bit mask keeps alpha 0 or 255 only:
// transparent black below opaqueFrom, every other pixel its own colour.
icon::Image imageOf(const Square& square, ImageLayout layout) {
  icon::Image image{layout.side, layout.storage, icon::Bytes(4 * square.size())};
  std::uint8_t* out = image.bgra.data();
  for (QRgb pixel : square) {
    if (layout.storage == icon::Storage::colour24WithMask) pixel = qAlpha(pixel) >= opaqueFrom ? pixel | 0xFF000000u : 0;
    *out++ = static_cast<std::uint8_t>(qBlue(pixel));
    *out++ = static_cast<std::uint8_t>(qGreen(pixel));
    *out++ = static_cast<std::uint8_t>(qRed(pixel));
    *out++ = static_cast<std::uint8_t>(qAlpha(pixel));
  }
  return image;
}

// A picture of exactly the square's size, pixel for pixel, colour under
// transparency included.
icon::Image exactly(const QImage& picture, ImageLayout layout) {
  const QImage straight =
      picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
  Square square(static_cast<std::size_t>(layout.side) * layout.side);
  for (int y = 0; y < layout.side; ++y)
    std::copy_n(reinterpret_cast<const QRgb*>(straight.constScanLine(y)), layout.side,
                square.begin() + static_cast<std::ptrdiff_t>(y) * layout.side);
  return imageOf(square, layout);
}

Conversion classicIcon(Format format, std::span<const toolkit::PictureBytes> pictures, Options options) {
  const int detail = pictureDetail(format);
  const toolkit::PictureRef first = toolkit::pictureWithDetail(pictures[0], detail);
  const toolkit::PictureRef second = pictures.size() > 1 ? toolkit::pictureWithDetail(pictures[1], detail) : first;
  if (!first || !second) return failed(Failure::unreadable);
  icon::Icon icon;
  for (const ImageLayout& layout : imagesOf(format)) {
    const toolkit::Picture& picture = icon.images.empty() ? *first : *second;
    icon.images.push_back(imageOf(drawnForMask(picture, layout.side, options), layout));
  }
  return {std::move(icon), {}};
}

// What a size can be made from: a picture as the readers decoded it, or,
// when `picture` is null, one image of an icon or cursor file.
struct Source {
  toolkit::PictureRef picture;
  icon::Image image;

  Candidate candidate() const {
    if (!picture) return {image.side, false};
    return {std::max(picture->size().width(), picture->size().height()), !picture->document.empty()};
  }
  bool isDrawing() const { return picture && !picture->document.empty(); }
};

// Each image of an icon or cursor file, the deeper first among images of
// one size; any other picture as it is, read with `detail`.
std::optional<std::vector<Source>> sourcesOf(const toolkit::PictureBytes& given, int detail) {
  // A drawing is drawn afresh at every size and an icon file's images come
  // from its bytes: neither needs reading again.
  const bool readEnough = given.picture && (given.picture->isIcon || !given.picture->document.empty());
  const toolkit::PictureRef picture = readEnough ? given.picture : toolkit::pictureWithDetail(given, detail);
  if (!picture) return std::nullopt;
  std::vector<Source> sources;
  if (picture->isIcon) {
    if (auto file = icon::readIconFile(given.bytes)) {
      std::ranges::stable_partition(file->images, [](const icon::Image& image) {
        return image.storage != icon::Storage::colour24WithMask;
      });
      for (icon::Image& image : file->images) sources.push_back({nullptr, std::move(image)});
    }
  }
  // An icon whose images the model cannot hold is drawn as any picture is.
  if (sources.empty()) sources.push_back({picture, {}});
  return sources;
}

// A drawing at each of the sizes. Nothing when one comes back at another
// size than asked.
std::optional<std::vector<QImage>> drawnAtSizes(const toolkit::Picture& drawing, std::span<const QSize> sizes) {
  std::vector<QImage> drawn = drawing.drawnAt(sizes);
  if (!std::ranges::equal(drawn, sizes, [](const QImage& image, QSize size) { return image.size() == size; }))
    return std::nullopt;
  return drawn;
}

// How one size is made: its image taken whole, or area-averaged from `from`
// into `place`. A drawing's `from` is filled in once it has been drawn.
struct Plan {
  std::optional<icon::Image> image;
  const QImage* from = nullptr;
  QRect place;
};

Conversion perSizeIcon(Format format, std::span<const toolkit::PictureBytes> pictures, Options options) {
  const int detail = pictureDetail(format);
  std::vector<Source> sources;
  for (const toolkit::PictureBytes& given : pictures) {
    auto more = sourcesOf(given, detail);
    if (!more) return failed(Failure::unreadable);
    std::ranges::move(*more, std::back_inserter(sources));
  }
  std::vector<Candidate> candidates;
  for (const Source& source : sources) candidates.push_back(source.candidate());

  const std::span<const ImageLayout> layouts = imagesOf(format);
  std::vector<std::size_t> chosen;
  std::vector<Plan> plans;
  std::vector<QImage> iconImages(sources.size());  // an icon file's images as Qt holds them, when averaged
  // Each drawing is drawn at every size it is chosen for in one go.
  std::vector<std::vector<QSize>> drawingSizes(sources.size());
  for (const ImageLayout& layout : layouts) {
    const std::size_t index = pictureForSide(candidates, layout.side);
    const Source& source = sources[index];
    const QRect whole(0, 0, layout.side, layout.side);
    Plan plan;
    if (!source.picture) {
      if (source.image.side == layout.side) {
        plan.image = icon::Image{layout.side, layout.storage, source.image.bgra};
      } else {
        if (iconImages[index].isNull()) iconImages[index] = toolkit::qImageOf(source.image);
        plan = {std::nullopt, &iconImages[index], whole};
      }
    } else if (source.isDrawing()) {
      plan.place = placement(source.picture->size(), layout.side, options);
      drawingSizes[index].push_back(plan.place.size());
    } else {
      const QImage& picture = source.picture->imageFor(layout.side);
      if (picture.size() == whole.size())
        plan.image = exactly(picture, layout);
      else
        plan = {std::nullopt, &picture, placement(picture.size(), layout.side, options)};
    }
    chosen.push_back(index);
    plans.push_back(std::move(plan));
  }

  std::vector<std::vector<QImage>> drawings(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (drawingSizes[i].empty()) continue;
    auto drawn = drawnAtSizes(*sources[i].picture, drawingSizes[i]);
    if (!drawn) return failed(Failure::drawingRefused);
    drawings[i] = std::move(*drawn);
  }
  std::vector<std::size_t> drawingsTaken(sources.size(), 0);
  for (std::size_t k = 0; k < layouts.size(); ++k)
    if (sources[chosen[k]].isDrawing()) plans[k].from = &drawings[chosen[k]][drawingsTaken[chosen[k]]++];

  // Every size made from one picture is averaged in one pass over it.
  std::map<const QImage*, std::vector<std::size_t>> averagedFrom;
  for (std::size_t k = 0; k < plans.size(); ++k)
    if (!plans[k].image) averagedFrom[plans[k].from].push_back(k);
  for (const auto& [from, madeHere] : averagedFrom) {
    std::vector<QSize> sizes;
    for (const std::size_t k : madeHere) sizes.push_back(plans[k].place.size());
    const std::vector<Pixels> averages = areaAverages(*from, sizes);
    for (std::size_t n = 0; n < madeHere.size(); ++n) {
      Plan& plan = plans[madeHere[n]];
      plan.image = imageOf(placed(averages[n], plan.place, layouts[madeHere[n]].side), layouts[madeHere[n]]);
    }
  }
  icon::Icon icon;
  for (Plan& plan : plans) icon.images.push_back(std::move(*plan.image));
  return {std::move(icon), {}};
}

}  // namespace

Conversion makeIcon(Format format, std::span<const toolkit::PictureBytes> pictures, Options options) {
  if (pictures.empty()) return failed(Failure::noPicture);
  return takesPicturePerSize(format) ? perSizeIcon(format, pictures, options)
                                     : classicIcon(format, pictures, options);
}

std::size_t pictureForSide(std::span<const Candidate> candidates, int side) {
  // A drawing is larger than any pixel picture.
  const auto largeness = [](const Candidate& c) { return c.drawing ? std::numeric_limits<long>::max() : c.side; };
  std::optional<std::size_t> larger;
  std::size_t largest = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    if (!c.drawing && c.side == side) return i;
    if (largeness(c) > side && (!larger || largeness(c) < largeness(candidates[*larger]))) larger = i;
    if (largeness(c) > largeness(candidates[largest])) largest = i;
  }
  return larger.value_or(largest);
}

bool fitsFormat(const icon::Icon& icon, Format format) {
  return std::ranges::equal(icon.images, imagesOf(format), [](const icon::Image& image, const ImageLayout& layout) {
    return image.side == layout.side && image.storage == layout.storage && icon::isValid(image);
  });
}

}  // namespace convert
