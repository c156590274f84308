// Writes the multi-size icon of a picture file, for the checks that open it
// with other programs' readers:
//     write_multi_size_icon <picture> <output.ico>

#include <cstdio>
#include <vector>

#include "icon/multi_size.h"
#include "toolkit/files.h"
#include "toolkit/icon_images.h"
#include "toolkit/picture.h"
#include "toolkit/png_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <picture> <output.ico>\n", argv[0]);
    return 2;
  }
  const auto picture = toolkit::readPictureFile(QString::fromLocal8Bit(argv[1]), {}, 2 * toolkit::largestIconSide);
  if (!picture) {
    std::fprintf(stderr, "%s: not a picture this program reads\n", argv[1]);
    return 1;
  }
  std::vector<icon::AlphaImage> bitmaps;
  for (int side : icon::multiSizeBitmapSides)
    bitmaps.push_back(toolkit::alphaIconImage(*picture->picture, side, false));
  const auto png = toolkit::encodePng(toolkit::alphaIconImage(*picture->picture, icon::multiSizePngSide, false));
  const auto file = png ? icon::multiSizeIcon(bitmaps, *png) : std::nullopt;
  if (!file || !toolkit::writeWholeFile(QString::fromLocal8Bit(argv[2]), *file)) {
    std::fprintf(stderr, "%s: cannot make or write the icon\n", argv[2]);
    return 1;
  }
  return 0;
}
