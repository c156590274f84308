#pragma once
// A picture made into an icon image of one side, with full alpha: area
// averaging of premultiplied colour, so a transparent pixel lends an icon
// pixel its transparency but none of its colour.

#include <QImage>

#include "icon/multi_size.h"
#include "toolkit/picture.h"
#include "toolkit/readers/raster.h"

namespace toolkit {

// The image area-averaged to width x height, each side reduced or enlarged:
// every result pixel is the mean of the picture area it covers, partly
// covered pixels weighted by the part they lend it. At a whole enlarging
// factor each picture pixel becomes a block of equal pixels. Straight alpha;
// an opaque image gives an opaque result.
readers::Raster areaScaled(const QImage& image, int width, int height);

// The picture in a side x side image: stretched to the square, or, keeping
// its proportions, whole and centred with transparent margins.
icon::AlphaImage alphaIconImage(const Picture& picture, int side, bool keepProportions);

}  // namespace toolkit
