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

}  // namespace toolkit
