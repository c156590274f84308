// "转　　换": the icon of the format from the pictures the previews show; the
// icon canvases show its 16 and 32 images at actual size.

#include <array>
#include <span>
#include <tuple>

#include "toolkit/icon_image.h"
#include "ui/main/main_window.h"

namespace ui {
namespace {

QString reasonOf(convert::Failure failure) {
  switch (failure) {
    case convert::Failure::noPicture: break;
    case convert::Failure::unreadable: return QStringLiteral("无法重新读取图像文件，请重新选择图片！");
    case convert::Failure::drawingRefused: return QStringLiteral("矢量图无法绘制为图标所需的尺寸！");
    case convert::Failure::notWritable: return QStringLiteral("无法生成图标文件！");
  }
  return QStringLiteral("你还未载入图像文件！");
}

}  // namespace

convert::Conversion MainWindow::makeIcon(convert::Format format) {
  const convert::Options options{.keepProportions = 保持比例->isChecked()};
  std::vector<toolkit::PictureBytes>& pictures = document_.pictures;
  if (convert::takesPicturePerSize(format)) return convert::makeIcon(format, pictures, options);
  toolkit::PictureBytes& first = pictures[shownPicture()];
  if (format != convert::Format::both || !document_.second.picture)
    return convert::makeIcon(format, std::span(&first, 1), options);
  // The conversion takes the two pictures side by side: they are moved
  // there and back, as either may be a large file.
  std::array pair{std::move(first), std::move(document_.second)};
  convert::Conversion conversion = convert::makeIcon(format, pair, options);
  first = std::move(pair[0]);
  document_.second = std::move(pair[1]);
  return conversion;
}

void MainWindow::convert() {
  if (document_.pictures.empty()) {
    warn(QStringLiteral("你还未载入图像文件！"));
    return;
  }
  if (!requireFormat()) return;
  图标画板1->hide();
  图标画板2->hide();
  标签1->hide();
  标签2->hide();
  // An icon that failed leaves nothing to edit or save, not the one before.
  document_.icon.reset();

  convert::Conversion conversion = makeIcon(*currentFormat());
  if (!conversion.icon) {
    warn(reasonOf(conversion.failure));
    return;
  }
  for (auto [side, canvas, label] : {std::tuple(16, 图标画板1, 标签1), std::tuple(32, 图标画板2, 标签2)}) {
    const icon::Image* image = conversion.icon->find(side);
    if (!image) continue;
    canvas->canvas().clear();
    if (const toolkit::PictureRef shown = toolkit::pictureOf(*image)) canvas->canvas().drawPicture(*shown, 0, 0);
    canvas->show();
    label->show();
  }
  document_.icon = std::move(conversion.icon);
}

}  // namespace ui
