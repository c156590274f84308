#include "toolkit/picture.h"

#include <algorithm>
#include <vector>

#include "toolkit/files.h"
#include "readers/readers.h"

namespace toolkit {
namespace {

// Hands the reader's pixels to a QImage without copying them.
QImage toImage(readers::Raster&& raster) {
  // Opaque pictures stay RGB32 so scaling never goes through premultiplied alpha.
  const auto format = raster.kind == readers::PixelKind::Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32;
  auto* pixels = new std::vector<std::uint32_t>(std::move(raster.argb));
  return QImage(
      reinterpret_cast<uchar*>(pixels->data()), raster.width, raster.height,
      static_cast<qsizetype>(raster.width) * 4, format,
      [](void* owned) { delete static_cast<std::vector<std::uint32_t>*>(owned); }, pixels);
}

bool hasDetail(const Picture& picture, int minSide) {
  return picture.decodedFor == 0 || (minSide > 0 && picture.decodedFor >= minSide);
}

// An icon file's images besides the largest are small (the format's sizes go
// to 256), but a hostile directory could list many: past this many pixels in
// all, further sizes are left out and drawn from the nearest ones kept.
constexpr std::int64_t mostOtherSizePixels = 4 << 20;

// For each size but the largest, the image bestIconImage gives for it (the
// most colours, then the first), decoded; in ascending sizes.
std::vector<Picture::SizedImage> otherSizes(readers::ByteView bytes, const std::vector<readers::IconImage>& images,
                                            int largestSide) {
  const auto sideOf = [&](std::size_t i) { return std::max(images[i].width, images[i].height); };
  std::vector<std::size_t> order(images.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    return sideOf(a) != sideOf(b) ? sideOf(a) < sideOf(b) : images[a].bitCount > images[b].bitCount;
  });
  std::vector<Picture::SizedImage> result;
  std::int64_t pixels = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int side = sideOf(order[k]);
    if (side == largestSide) break;
    if (k > 0 && sideOf(order[k - 1]) == side) continue;
    const readers::IconImage& image = images[order[k]];
    pixels += std::int64_t{image.width} * image.height;
    if (pixels > mostOtherSizePixels) break;
    // A size whose image does not decode is drawn from the others.
    if (auto raster = readers::readIconImage(bytes, image)) result.push_back({side, toImage(std::move(*raster))});
  }
  return result;
}

}  // namespace

QImage smoothlyScaled(const QImage& image, QSize size) {
  if (image.size() == size) return image;
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

const QImage& Picture::imageFor(int side) const {
  // The other sizes ascend and are all below the largest: the first that
  // reaches `side` is the same size or the smallest larger one.
  for (const SizedImage& other : otherSizes)
    if (other.side >= side) return other.image;
  return image;
}

QImage Picture::drawnAt(QSize size) const { return std::move(drawnAt(std::span(&size, 1)).front()); }

std::vector<QImage> Picture::drawnAt(std::span<const QSize> sizes) const {
  const auto rendered = [&](QSize size) { return drawing && !size.isEmpty() && image.size() != size; };
  std::vector<readers::RenderSize> asked;
  for (const QSize size : sizes)
    if (rendered(size)) asked.push_back({size.width(), size.height()});
  // A document that rendered once may still fail at other sizes (too slow
  // when large): the scaled rendering is then the best there is.
  std::vector<readers::Raster> renderings;
  if (!asked.empty())
    if (auto all = drawing->renderSvgSizes(document, asked)) renderings = std::move(*all);
  auto rendering = renderings.begin();
  std::vector<QImage> drawn;
  for (const QSize size : sizes) {
    if (size.isEmpty()) drawn.push_back(image);
    else if (rendered(size) && rendering != renderings.end()) drawn.push_back(toImage(std::move(*rendering++)));
    else drawn.push_back(smoothlyScaled(imageFor(std::max(size.width(), size.height())), size));
  }
  return drawn;
}

PictureRef decodePicture(std::span<const std::uint8_t> bytes, int minSide) {
  if (bytes.empty()) return nullptr;
  // A drawing's helper stays for the drawings at other sizes.
  const bool isDrawing = readers::sniff(bytes) == readers::Format::Svg;
  auto session = isDrawing ? std::make_shared<readers::DrawingSession>() : nullptr;
  auto raster = isDrawing ? session->readSvg(bytes, minSide) : readers::readPicture(bytes, minSide);
  if (!raster) return nullptr;
  const bool isIcon = raster->isIcon;
  const bool transparent = raster->kind != readers::PixelKind::Opaque;
  QImage image = toImage(std::move(*raster));
  if (image.isNull()) return nullptr;
  Picture picture;
  picture.image = std::move(image);
  picture.isIcon = isIcon;
  picture.hasTransparency = transparent;
  if (isDrawing) {
    picture.document.assign(bytes.begin(), bytes.end());
    picture.drawing = std::move(session);
  }
  picture.decodedFor = std::max(minSide, 0);
  if (isIcon) {
    // The reader gave the largest image; readPicture checked the directory.
    const auto images = readers::readIconDirectory(bytes);
    const readers::IconImage& largest = (*images)[readers::bestIconImage(*images, 0)];
    picture.otherSizes = otherSizes(bytes, *images, std::max(largest.width, largest.height));
  }
  return std::make_shared<const Picture>(std::move(picture));
}

std::optional<PictureBytes> decodePictureBytes(icon::Bytes bytes, const PictureBytes& known, int minSide) {
  PictureRef picture = known.picture && hasDetail(*known.picture, minSide) && bytes == known.bytes
                           ? known.picture
                           : decodePicture(bytes, minSide);
  if (!picture) return std::nullopt;
  return PictureBytes{std::move(bytes), std::move(picture)};
}

std::optional<PictureBytes> readPictureFile(const QString& path, const PictureBytes& known, int minSide) {
  return decodePictureBytes(readWholeFile(path, largestPictureFile), known, minSide);
}

PictureRef pictureWithDetail(const PictureBytes& picture, int minSide) {
  if (!picture.picture || hasDetail(*picture.picture, minSide)) return picture.picture;
  return decodePicture(picture.bytes, minSide);
}

}  // namespace toolkit
