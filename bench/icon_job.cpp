// The whole job of the main window for one picture file, without the window,
// so it can be timed against other whole processes: read the file, decode
// it, show it in the 84x84 preview, convert it and write the icon. The same
// library calls as "选择图片", "转　　换" and "保存图标", in the same order,
// the format, its read detail and the conversion the window's own; in the
// two-image format the one file is chosen for both previews. Prints the
// milliseconds from the file chosen to the first preview shown, those of
// "转　　换", and the peak resident memory of this process alone (VmHWM),
// where the peak its parent reads from wait4 is also that of the drawing
// helper it waited for.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "bench/end_at_first_expose.h"
#include "convert/make_icon.h"
#include "icon/icon_file.h"
#include "toolkit/canvas.h"
#include "toolkit/files.h"
#include "toolkit/picture.h"

namespace {

constexpr QSize previewArea(84, 84);

using convert::Format;

std::optional<Format> formatFor(const char* name) {
  constexpr std::pair<const char*, Format> names[] = {{"16", Format::single16},    {"32", Format::single32},
                                                       {"both", Format::both},      {"multi", Format::multiSize},
                                                       {"favicon", Format::favicon}};
  for (const auto& [known, format] : names)
    if (std::strcmp(name, known) == 0) return format;
  return std::nullopt;
}

// The main window's canvases are all made alike.
toolkit::Canvas mainWindowCanvas(QSize area, bool keepsDrawing) {
  toolkit::Canvas canvas(area, keepsDrawing);
  canvas.setPictureMode(toolkit::PictureMode::centredFit);
  canvas.setPen(toolkit::PenStyle::solid, 0);
  canvas.setBrush(toolkit::BrushStyle::solid, 0x00FFFFFF);
  return canvas;
}

// The picture as the window keeps it, shown in the preview; `known` is what
// the window holds already, decoded once when the same file comes again.
std::optional<toolkit::PictureBytes> choose(toolkit::Canvas& preview, const QString& path,
                                            const toolkit::PictureBytes& known, int detail) {
  auto picture = toolkit::readPictureFile(path, known, detail);
  if (picture) preview.setDecodedBackgroundPicture({{}, picture->picture});
  return picture;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const auto format = argc == 4 ? formatFor(argv[2]) : std::nullopt;
  if (!format) {
    std::fprintf(stderr, "usage: %s <picture> 16|32|both|multi|favicon <output.ico>\n", argv[0]);
    return 2;
  }
  const int detail = convert::pictureDetail(*format);
  const QString picturePath = QString::fromLocal8Bit(argv[1]);

  toolkit::Canvas preview1 = mainWindowCanvas(previewArea, false);
  toolkit::Canvas preview2 = mainWindowCanvas(previewArea, false);
  std::vector<toolkit::PictureBytes> pictures;
  const auto chosen = std::chrono::steady_clock::now();
  auto first = choose(preview1, picturePath, {}, detail);
  const double previewShown = millisecondsSince(chosen);
  if (first) pictures.push_back(std::move(*first));
  if (first && *format == Format::both) {
    if (auto second = choose(preview2, picturePath, pictures.front(), detail)) pictures.push_back(std::move(*second));
  }
  if (pictures.size() != (*format == Format::both ? 2u : 1u)) {
    std::fprintf(stderr, "%s: not a picture this program reads\n", argv[1]);
    return 1;
  }

  // "转　　换": the shared conversion, from the pictures the window holds to the icon.
  const auto converting = std::chrono::steady_clock::now();
  const convert::Conversion converted = convert::makeIcon(*format, pictures, {});
  const double convertMs = millisecondsSince(converting);
  if (!converted.icon) {
    std::fprintf(stderr, "%s: no icon made (failure %d)\n", argv[1], static_cast<int>(converted.failure));
    return 1;
  }
  // "保存图标".
  const auto file = icon::writeIconFile(*converted.icon);
  if (!file || !toolkit::writeWholeFile(QString::fromLocal8Bit(argv[3]), *file)) {
    std::fprintf(stderr, "%s: cannot write the icon\n", argv[3]);
    return 1;
  }
  std::printf("preview_ms %.3f\nconvert_ms %.3f\nown_peak_kib %ld\n", previewShown, convertMs,
              bench::statusKib("VmHWM:"));
  return 0;
}
