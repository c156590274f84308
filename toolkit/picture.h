#pragma once
// Pictures: file bytes decoded once into an image the canvases can draw.

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "icon/types.h"
#include "readers/drawing.h"
#include "readers/raster.h"

namespace toolkit {

struct Picture {
  // Format_ARGB32 (straight alpha) or RGB32. For an icon or cursor file, its
  // largest image: the one the preview shows.
  QImage image;
  bool isIcon = false;  // icon or cursor: drawn with its mask
  bool hasTransparency = false;
  // An icon file's other sizes: for each size the file holds besides the
  // largest, its image with the most colours. `side` is the image's longer
  // side as the file has it.
  struct SizedImage {
    int side = 0;
    QImage image;
  };
  std::vector<SizedImage> otherSizes;
  // A drawing (SVG) keeps its document, so that it is drawn afresh at every
  // size instead of scaled from `image`, which then holds its rendering at
  // about the previews' size. Empty for pixel pictures.
  icon::Bytes document{};
  // The drawing helper that decoded the document, kept for every later
  // drawing of it and ended when the picture is released. Null for pixel
  // pictures.
  std::shared_ptr<readers::DrawingSession> drawing{};
  // The reader kept at least this much of the shorter side; 0: full size.
  int decodedFor = 0;

  QSize size() const { return image.size(); }

  // What to draw when the picture is drawn `side` pixels across: for an icon
  // file the image of that size, else the smallest larger one, else the
  // largest; for any other picture `image`.
  const QImage& imageFor(int side) const;
  // The picture at exactly `size`, squeezed when the proportions differ: a
  // drawing rendered at that size, any other picture (for an icon file, its
  // imageFor that size) scaled smoothly, which averages every source pixel
  // when reducing. The conversion draws this.
  QImage drawnAt(QSize size) const;
  // drawnAt for each size, a drawing rendered at all of them in one request
  // to its drawing helper.
  std::vector<QImage> drawnAt(std::span<const QSize> sizes) const;
};

using PictureRef = std::shared_ptr<const Picture>;

// The previews and the classic icons draw pictures at most this big, so for
// them the readers may decode large pictures reduced, keeping twice this size.
inline constexpr int largestDrawnSide = 84;
// The multi-size icon draws its picture at up to this size.
inline constexpr int largestIconSide = 256;

// No larger file holds a picture the readers accept: the largest has
// readers::maxPixels pixels of at most 4 bytes, and headers are small.
inline constexpr std::uint64_t largestPictureFile = readers::maxPixels * 4 + 1024 * 1024;

// Qt's smooth scaling, as the canvases draw a picture at another size: an
// average of every picture pixel when reducing. The same image at its size.
QImage smoothlyScaled(const QImage& image, QSize size);

// Decodes picture file bytes, or gives null when the bytes are not a picture
// this program reads. A large picture is reduced while it is read, keeping at
// least minSide pixels on its shorter side.
PictureRef decodePicture(std::span<const std::uint8_t> bytes, int minSide = 2 * largestDrawnSide);

// Picture file bytes together with the picture decoded from them, so that
// whoever holds the bytes never has to decode them again.
struct PictureBytes {
  icon::Bytes bytes;
  PictureRef picture;
};

// Nothing when the bytes are not a picture this program reads. Bytes equal to
// those of `known` take its picture instead of being decoded again, when it
// was decoded with minSide or more: the two-image format is often given one
// file for both sizes.
std::optional<PictureBytes> decodePictureBytes(icon::Bytes bytes, const PictureBytes& known = {},
                                               int minSide = 2 * largestDrawnSide);

// Reads and decodes a file the user chose. Nothing when it is not a picture,
// including anything but a regular file and any file larger than
// largestPictureFile, which is refused before it is read.
std::optional<PictureBytes> readPictureFile(const QString& path, const PictureBytes& known = {},
                                            int minSide = 2 * largestDrawnSide);

// The picture of `picture` when it was decoded with minSide or more, else its
// bytes decoded again with minSide; null when there is no picture.
PictureRef pictureWithDetail(const PictureBytes& picture, int minSide);

}  // namespace toolkit
