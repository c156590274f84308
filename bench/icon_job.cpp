// The whole job of the main window for one picture file, without the window,
// so it can be timed against other whole processes: read the file, decode
// it, show it in the 84x84 preview, convert it and write the icon. The same
// library calls as "选择图片", "转　　换" and "保存图标", in the same order,
// the conversion the window's own; in the two-image format the
// one file is chosen for both previews. "multi" is the multi-size icon,
// its picture read with the detail its 256 image needs. Prints the milliseconds from the file
// chosen to the first preview shown, and those of "转　　换", and the peak
// resident memory of this process alone (VmHWM), where the peak its parent
// reads from wait4 is also that of the drawing helper it waited for.

#include <chrono>
#include <cstdio>
#include <cstring>

#include "bench/end_at_first_expose.h"

#include "convert/conversion.h"
#include "toolkit/canvas.h"
#include "toolkit/files.h"
#include "toolkit/picture.h"

namespace {

constexpr QSize previewArea(84, 84);

// The classic layouts, and the multi-size icon, which has none.
struct Format {
  std::optional<icon::Layout> layout;
};

std::optional<Format> formatFor(const char* format) {
  if (std::strcmp(format, "16") == 0) return Format{icon::Layout::single16};
  if (std::strcmp(format, "32") == 0) return Format{icon::Layout::single32};
  if (std::strcmp(format, "both") == 0) return Format{icon::Layout::both};
  if (std::strcmp(format, "multi") == 0) return Format{std::nullopt};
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
bool loadPreview(toolkit::Canvas& preview, const QString& path, const toolkit::Canvas& other, int detail) {
  auto picture = toolkit::readPictureFile(path, other.backgroundPictureWithDecoded(), detail);
  if (!picture) return false;
  preview.setDecodedBackgroundPicture(std::move(*picture));
  return true;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const auto format = argc == 4 ? formatFor(argv[2]) : std::nullopt;
  if (!format) {
    std::fprintf(stderr, "usage: %s <picture> 16|32|both|multi <output.ico>\n", argv[0]);
    return 2;
  }
  const auto& layout = format->layout;
  const int detail = layout ? 2 * toolkit::largestDrawnSide : convert::multiSizeDetail;
  const QString picturePath = QString::fromLocal8Bit(argv[1]);

  toolkit::Canvas preview1 = mainWindowCanvas(previewArea, false);
  toolkit::Canvas preview2 = mainWindowCanvas(previewArea, false);
  const auto chosen = std::chrono::steady_clock::now();
  const bool loaded = loadPreview(preview1, picturePath, preview2, detail);
  const double previewShown = millisecondsSince(chosen);
  if (!loaded || (layout == icon::Layout::both && !loadPreview(preview2, picturePath, preview1, detail))) {
    std::fprintf(stderr, "%s: not a picture this program reads\n", argv[1]);
    return 1;
  }

  // "转　　换": the shared conversion, from the decoded previews to the icon.
  const auto converting = std::chrono::steady_clock::now();
  const auto converted =
      layout ? convert::convert(*layout,
                                {preview1.decodedPicture(),
                                 layout == icon::Layout::both ? preview2.decodedPicture() : nullptr},
                                {})
             : convert::convertMultiSize(preview1.backgroundPictureWithDecoded(), {});
  const double convertMs = millisecondsSince(converting);
  if (!converted || !toolkit::writeWholeFile(QString::fromLocal8Bit(argv[3]), converted->file)) {
    std::fprintf(stderr, "%s: cannot write the icon\n", argv[3]);
    return 1;
  }
  std::printf("preview_ms %.3f\nconvert_ms %.3f\nown_peak_kib %ld\n", previewShown, convertMs, bench::statusKib("VmHWM:"));
  return 0;
}
