// "编　　辑": checks the converted icon still fits the format, runs the edit
// window modally over its 16 and 32 images and commits what "确定" hands
// back into the output icon.

#include "convert/conversion.h"
#include "icon/multi_size.h"
#include "icon/operations.h"
#include "ui/edit/edit_window.h"
#include "ui/icon_format.h"
#include "ui/main/main_window.h"

namespace ui {
namespace {

// The state still keeps the converted images as pixel blocks (bottom row
// first, blue green red) with an alpha byte a pixel: they cross to the edit
// window as images of the icon model and come back as working icons.
icon::Image modelImageOf(icon::Size size, const icon::Bytes& block, const icon::Bytes& alpha, icon::Storage storage) {
  const int side = icon::side(size);
  icon::Image image{side, storage, icon::Bytes(4 * block.size() / 3)};
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const std::size_t from = static_cast<std::size_t>((side - 1 - y) * side + x);
      const std::size_t to = static_cast<std::size_t>(y * side + x);
      std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(3 * from), 3,
                  image.bgra.begin() + static_cast<std::ptrdiff_t>(4 * to));
      image.bgra[4 * to + 3] = alpha[from];
    }
  return image;
}

std::optional<icon::Bytes> workingIconOf(const icon::Image& image, bool multiSize) {
  const int side = image.side;
  convert::Image converted{side == 16 ? icon::Size::x16 : icon::Size::x32, {}, {}};
  converted.pixelBlock.resize(static_cast<std::size_t>(3 * side * side));
  converted.alpha.resize(static_cast<std::size_t>(side * side));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const std::size_t from = static_cast<std::size_t>(y * side + x);
      const std::size_t to = static_cast<std::size_t>((side - 1 - y) * side + x);
      std::copy_n(image.bgra.begin() + static_cast<std::ptrdiff_t>(4 * from), 3,
                  converted.pixelBlock.begin() + static_cast<std::ptrdiff_t>(3 * to));
      converted.alpha[to] = image.bgra[4 * from + 3];
    }
  if (multiSize) return icon::alphaWorkingIcon(converted.size, converted.pixelBlock, converted.alpha);
  return icon::workingIcon(converted.size, converted.pixelBlock, convert::transparencyMask(converted));
}

convert::Format modelFormatOf(IconFormat format) {
  switch (format) {
    case IconFormat::single16: return convert::Format::single16;
    case IconFormat::single32: return convert::Format::single32;
    case IconFormat::both: return convert::Format::both;
    case IconFormat::multiSize:
    case IconFormat::none: break;
  }
  return convert::Format::multiSize;
}

}  // namespace

void MainWindow::edit() {
  if (state_.outputIcon.empty()) {
    warn(QStringLiteral("还未进行转换！"));
    return;
  }
  // After converting, the format radio button may have been changed: the
  // output icon and pixel blocks must be those of the format shown now,
  // or "确定" would merge into a file of another layout.
  const IconFormat format = currentFormat();
  const bool multiSize = format == IconFormat::multiSize;
  const bool holds16 = holdsImage(format, icon::Size::x16);
  const bool holds32 = holdsImage(format, icon::Size::x32);
  const auto layout = layoutOfFormat(format);
  const bool madeForFormat = multiSize ? icon::isMultiSizeIcon(state_.outputIcon)
                                       : layout && icon::layoutOf(state_.outputIcon) == layout;
  const auto holdsBlock = [](const icon::Bytes& block, const icon::Bytes& alpha, int side) {
    return block.size() == static_cast<std::size_t>(3 * side * side) && alpha.size() == block.size() / 3;
  };
  if (!madeForFormat || (holds16 && !holdsBlock(state_.pixelBlock16, state_.alpha16, 16)) ||
      (holds32 && !holdsBlock(state_.pixelBlock32, state_.alpha32, 32))) {
    warn(QStringLiteral("图标格式已改变，请重新转换！"));
    return;
  }
  const icon::Storage storage = multiSize ? icon::Storage::colour32WithMask : icon::Storage::colour24WithMask;
  icon::Icon converted;
  if (holds16) converted.images.push_back(modelImageOf(icon::Size::x16, state_.pixelBlock16, state_.alpha16, storage));
  if (holds32) converted.images.push_back(modelImageOf(icon::Size::x32, state_.pixelBlock32, state_.alpha32, storage));

  EditWindow window(std::move(converted), modelFormatOf(format), dialogs_, this);
  const std::optional<icon::Icon> edited = window.run();
  if (!edited) return;
  const icon::Image* image16 = edited->find(16);
  const icon::Image* image32 = edited->find(32);
  const auto working16 = image16 ? workingIconOf(*image16, multiSize) : icon::Bytes();
  const auto working32 = image32 ? workingIconOf(*image32, multiSize) : icon::Bytes();
  if (!working16 || !working32) return;
  const auto committed = multiSize ? convert::commitMultiSize(state_.outputIcon, *working16, *working32)
                                   : convert::commit(*layout, state_.outputIcon, *working16, *working32);
  if (!committed) return;
  state_.outputIcon = *committed;
  if (holds16) 图标画板1->canvas().setBackgroundPicture(*working16);
  if (holds32) 图标画板2->canvas().setBackgroundPicture(*working32);
}

}  // namespace ui
