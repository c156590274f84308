#pragma once
// An image of the icon model as Qt draws it.

#include <QImage>

#include "icon/image.h"
#include "toolkit/picture.h"

namespace toolkit {

// Format_ARGB32 (straight alpha), the same pixels; a null image for an image
// that is not valid.
QImage qImageOf(const icon::Image& image);

// The image as a canvas draws an icon: its transparent pixels over the
// checkerboard. Null for an image that is not valid.
PictureRef pictureOf(const icon::Image& image);

// A pixel as an editor shows it at a cell: over the checkerboard, opaque.
QRgb shownPixel(icon::Pixel pixel, icon::Cell cell);
// Every pixel of the image so, one per cell; null for an image that is not valid.
QImage shownOverCheckerboard(const icon::Image& image);

}  // namespace toolkit
