// "转　　换": the shared conversion makes the icon from the preview pictures;
// the icon canvases show its images at actual size.

#include "convert/conversion.h"
#include "icon/multi_size.h"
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
  const convert::Options options{.keepProportions = 保持比例->isChecked()};
  std::optional<convert::Icon> converted;
  if (format == IconFormat::multiSize) {
    converted = convert::convertMultiSize(位图画板1->canvas().backgroundPictureWithDecoded(), options);
  } else if (const auto layout = layoutOfFormat(format)) {
    // In the two-image format the second preview gives the 32x32 image.
    const convert::Pictures pictures{位图画板1->canvas().decodedPicture(),
                                     format == IconFormat::both ? 位图画板2->canvas().decodedPicture() : nullptr};
    converted = convert::convert(*layout, pictures, options);
  }
  if (!converted) return;

  for (convert::Image& image : converted->images) {
    const bool small = image.size == Size::x16;
    toolkit::Canvas& canvas = (small ? 图标画板1 : 图标画板2)->canvas();
    icon::Bytes mask = convert::transparencyMask(image);
    // A converted image always makes a working icon of its size; the
    // multi-size icon's keeps its alpha, so soft edges show as such.
    const auto working = format == IconFormat::multiSize
                             ? icon::alphaWorkingIcon(image.size, image.pixelBlock, image.alpha)
                             : icon::workingIcon(image.size, image.pixelBlock, mask);
    if (const auto shown = toolkit::decodePicture(working.value())) {
      canvas.clear();
      canvas.drawPicture(*shown, 0, 0);
    }
    (small ? state_.pixelBlock16 : state_.pixelBlock32) = std::move(image.pixelBlock);
    (small ? state_.mask16 : state_.mask32) = std::move(mask);
    (small ? state_.alpha16 : state_.alpha32) = std::move(image.alpha);
    (small ? 图标画板1 : 图标画板2)->show();
    (small ? 标签1 : 标签2)->show();
  }
  state_.outputIcon = std::move(converted->file);
}

}  // namespace ui
