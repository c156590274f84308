// The whole job of the main window for one picture file, without the window,
// so it can be timed against other whole processes: read the file, decode
// it, show it in the 84x84 preview, convert it and write the icon. The same
// library calls as "选择图片", "转　　换" and "保存图标", in the same order,
// the conversion the window's own; in the two-image format the
// one file is chosen for both previews. Prints the milliseconds from the file
// chosen to the first preview shown, and those of "转　　换".

#include <chrono>
#include <cstdio>
#include <cstring>

#include "convert/conversion.h"
#include "toolkit/canvas.h"
#include "toolkit/files.h"
#include "toolkit/picture.h"

namespace {

constexpr QSize previewArea(84, 84);

std::optional<icon::Layout> layoutFor(const char* format) {
  if (std::strcmp(format, "16") == 0) return icon::Layout::single16;
  if (std::strcmp(format, "32") == 0) return icon::Layout::single32;
  if (std::strcmp(format, "both") == 0) return icon::Layout::both;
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

// `other` is the other preview, as the main window passes it.
bool loadPreview(toolkit::Canvas& preview, const QString& path, const toolkit::Canvas& other) {
  auto picture = toolkit::readPictureFile(path, other.backgroundPictureWithDecoded());
  if (!picture) return false;
  preview.setDecodedBackgroundPicture(std::move(*picture));
  return true;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const auto layout = argc == 4 ? layoutFor(argv[2]) : std::nullopt;
  if (!layout) {
    std::fprintf(stderr, "usage: %s <picture> 16|32|both <output.ico>\n", argv[0]);
    return 2;
  }
  const QString picturePath = QString::fromLocal8Bit(argv[1]);

  toolkit::Canvas preview1 = mainWindowCanvas(previewArea, false);
  toolkit::Canvas preview2 = mainWindowCanvas(previewArea, false);
  const auto chosen = std::chrono::steady_clock::now();
  const bool loaded = loadPreview(preview1, picturePath, preview2);
  const double previewShown = millisecondsSince(chosen);
  if (!loaded || (*layout == icon::Layout::both && !loadPreview(preview2, picturePath, preview1))) {
    std::fprintf(stderr, "%s: not a picture this program reads\n", argv[1]);
    return 1;
  }

  // "转　　换": the shared conversion, from the decoded previews to the icon.
  const auto converting = std::chrono::steady_clock::now();
  const convert::Pictures pictures{preview1.decodedPicture(),
                                   *layout == icon::Layout::both ? preview2.decodedPicture() : nullptr};
  const auto converted = convert::convert(*layout, pictures, {});
  const double convertMs = millisecondsSince(converting);
  if (!converted || !toolkit::writeWholeFile(QString::fromLocal8Bit(argv[3]), converted->file)) {
    std::fprintf(stderr, "%s: cannot write the icon\n", argv[3]);
    return 1;
  }
  std::printf("preview_ms %.3f\nconvert_ms %.3f\n", previewShown, convertMs);
  return 0;
}
