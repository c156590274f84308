#pragma once
// An image of the icon model as Qt draws it.

#include <QImage>

#include "icon/image.h"

namespace toolkit {

// Format_ARGB32 (straight alpha), the same pixels; a null image for an image
// that is not valid.
QImage qImageOf(const icon::Image& image);

}  // namespace toolkit
