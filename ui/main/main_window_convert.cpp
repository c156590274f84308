// "转　　换": the shared conversion makes the icon from the preview pictures;
// the icon canvases show its images at actual size.

#include "convert/conversion.h"
#include "icon/operations.h"
#include "toolkit/picture.h"
#include "ui/icon_format.h"
#include "ui/main/main_window.h"

namespace ui {

using icon::Size;

void MainWindow::convert() {
  if (位图画板1->canvas().backgroundPicture().empty()) {
    warn(QStringLiteral("你还未载入图像文件！"));
    return;
  }
  图标画板1->hide();
  图标画板2->hide();
  标签1->hide();
  标签2->hide();

  const IconFormat format = currentFormat();
  const auto layout = layoutOfFormat(format);
  if (!layout) return;
  // In the two-image format the second preview gives the 32x32 image.
  const convert::Pictures pictures{位图画板1->canvas().decodedPicture(),
                                   format == IconFormat::both ? 位图画板2->canvas().decodedPicture() : nullptr};
  auto converted = convert::convert(*layout, pictures, {.keepProportions = 保持比例->isChecked()});
  if (!converted) return;

  for (convert::Image& image : converted->images) {
    const bool small = image.size == Size::x16;
    toolkit::Canvas& canvas = (small ? 图标画板1 : 图标画板2)->canvas();
    icon::Bytes mask = convert::transparencyMask(image);
    // A converted image always makes a working icon of its size.
    if (const auto shown = toolkit::decodePicture(icon::workingIcon(image.size, image.pixelBlock, mask).value())) {
      canvas.clear();
      canvas.drawPicture(*shown, 0, 0);
    }
    (small ? state_.pixelBlock16 : state_.pixelBlock32) = std::move(image.pixelBlock);
    (small ? state_.mask16 : state_.mask32) = std::move(mask);
    (small ? 图标画板1 : 图标画板2)->show();
    (small ? 标签1 : 标签2)->show();
  }
  state_.outputIcon = std::move(converted->file);
}

}  // namespace ui
