// Writes the multi-size icon of a picture file through the program's own
// conversion, for the checks that open it with other programs' readers:
//     write_multi_size_icon <picture> <output.ico>

#include <cstdio>

#include "convert/conversion.h"
#include "toolkit/files.h"
#include "toolkit/picture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <picture> <output.ico>\n", argv[0]);
    return 2;
  }
  const auto picture = toolkit::readPictureFile(QString::fromLocal8Bit(argv[1]), {}, convert::multiSizeDetail);
  if (!picture) {
    std::fprintf(stderr, "%s: not a picture this program reads\n", argv[1]);
    return 1;
  }
  const auto converted = convert::convertMultiSize(*picture, {});
  if (!converted || !toolkit::writeWholeFile(QString::fromLocal8Bit(argv[2]), converted->file)) {
    std::fprintf(stderr, "%s: cannot make or write the icon\n", argv[2]);
    return 1;
  }
  return 0;
}
