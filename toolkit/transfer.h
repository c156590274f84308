#pragma once
// Pictures that arrive by drag and drop or through the clipboard, taken from
// what the other program offers.

#include <QMimeData>
#include <QStringList>

#include "icon/types.h"

namespace toolkit {

// The offered URLs that name local files, in their order: several files are
// often dropped or copied at once.
QStringList localFiles(const QMimeData& data);

// Offered image data (a screenshot, a picture copied in another program) as
// the bytes of a PNG file, so it is read like any picture file. Empty when
// the data holds no image.
icon::Bytes imageDataAsPng(const QMimeData& data);

}  // namespace toolkit
