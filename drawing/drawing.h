#pragma once
// The drawing helper's parts (quorvel-draw, see readers/drawing.h): the
// libraries of the formats drawn in a process of their own.

#include <span>
#include <string>

#include "readers/readers.h"

namespace readers::drawing {

// One answer to the program (readers/drawing_protocol.h). False when it
// could not be sent: the program has gone.
bool sendPicture(const Raster& picture);
bool sendRefusal(std::string reason);

// The document at each size in turn, each sent as soon as it is drawn; a
// size that cannot be drawn is refused, which ends the answer.
void drawSvg(ByteView document, int minSide, std::span<const RenderSize> sizes);

// The primary image, or a thumbnail whose sides are both at least minSide,
// reduced as the readers reduce.
Decoded decodeHeif(ByteView bytes, int minSide);

}  // namespace readers::drawing
