// Writes the icon of picture files through the program's own conversion and
// file writer, for the checks that open it with other programs' readers:
//     write_icon multi|favicon <output.ico> <picture>...

#include <cstdio>
#include <cstring>
#include <vector>

#include "convert/make_icon.h"
#include "icon/icon_file.h"
#include "toolkit/files.h"
#include "toolkit/picture.h"

int main(int argc, char** argv) {
  const bool multi = argc >= 4 && std::strcmp(argv[1], "multi") == 0;
  if (argc < 4 || (!multi && std::strcmp(argv[1], "favicon") != 0)) {
    std::fprintf(stderr, "usage: %s multi|favicon <output.ico> <picture>...\n", argv[0]);
    return 2;
  }
  const convert::Format format = multi ? convert::Format::multiSize : convert::Format::favicon;
  std::vector<toolkit::PictureBytes> pictures;
  for (int i = 3; i < argc; ++i) {
    auto picture = toolkit::readPictureFile(QString::fromLocal8Bit(argv[i]), {}, convert::pictureDetail(format));
    if (!picture) {
      std::fprintf(stderr, "%s: not a picture this program reads\n", argv[i]);
      return 1;
    }
    pictures.push_back(std::move(*picture));
  }
  const convert::Conversion converted = convert::makeIcon(format, pictures, {});
  const auto file = converted.icon ? icon::writeIconFile(*converted.icon) : std::nullopt;
  if (!file || !toolkit::writeWholeFile(QString::fromLocal8Bit(argv[2]), *file)) {
    std::fprintf(stderr, "%s: cannot make or write the icon\n", argv[2]);
    return 1;
  }
  return 0;
}
