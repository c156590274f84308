// "选择图片", "保存图标" and "清    除", and the step that takes a picture
// into a preview, which drag and drop and paste share.

#include <QFileInfo>
#include <array>

#include "toolkit/files.h"
#include "toolkit/picture.h"
#include "ui/main/main_window.h"

namespace ui {
namespace {

// Every kind of picture the readers take, in lower and upper case: cameras
// write IMG_0001.JPG, and a name filter may match case-sensitively.
QString openFilter() {
  static constexpr std::array extensions{"bmp", "jpg", "jpeg", "gif",  "tif",  "tiff", "pcx", "ico",
                                         "cur", "png", "webp", "svg",  "heic", "heif", "avif"};
  QStringList lower;
  QStringList upper;
  for (const char* extension : extensions) {
    lower << QStringLiteral("*.") + QLatin1String(extension);
    upper << lower.back().toUpper();
  }
  return QStringLiteral("图像文件|%1|所有文件(*.*)|*.*").arg((lower + upper).join(QLatin1Char(';')));
}

// Both dialogs start where the pictures are: in the folder of the picture
// taken last, else in the user's Pictures folder.
QString startFolder(const QString& lastPicture) {
  return lastPicture.isEmpty() ? toolkit::picturesFolder() : QFileInfo(lastPicture).absolutePath();
}

}  // namespace

void MainWindow::takePicture(std::optional<toolkit::PictureBytes> picture, toolkit::CanvasWidget* preview) {
  // Refused before it reaches the preview: the earlier picture stays.
  if (!picture) {
    warn(QStringLiteral("无法识别的图像文件！"));
    return;
  }
  preview->canvas().setDecodedBackgroundPicture(std::move(*picture));
}

const toolkit::PictureBytes& MainWindow::otherPreview(const toolkit::CanvasWidget* preview) const {
  return (preview == 位图画板1 ? 位图画板2 : 位图画板1)->canvas().backgroundPictureWithDecoded();
}

void MainWindow::takePictureBytes(icon::Bytes bytes, toolkit::CanvasWidget* preview) {
  takePicture(toolkit::decodePictureBytes(std::move(bytes), otherPreview(preview)), preview);
}

void MainWindow::takePictureFile(const QString& path, toolkit::CanvasWidget* preview) {
  auto picture = toolkit::readPictureFile(path, otherPreview(preview));
  // A refused file names nothing: the icon still comes from the earlier picture.
  if (picture) lastPicture_ = path;
  takePicture(std::move(picture), preview);
}

void MainWindow::loadPreview(toolkit::CanvasWidget* preview) {
  // Set for each dialog: the second of the two-image format starts at the first's picture.
  通用对话框1.request.folder = startFolder(lastPicture_);
  通用对话框1.request.fileName = QFileInfo(lastPicture_).fileName();
  if (const auto path = 通用对话框1.run(dialogs_)) takePictureFile(*path, preview);
}

void MainWindow::choosePicture() {
  通用对话框1.request.filter = openFilter();
  通用对话框1.request.kind = toolkit::FileDialogKind::open;
  通用对话框1.request.defaultExtension.clear();

  if (!requireFormat()) return;
  if (currentFormat() == IconFormat::both) {
    dialogs_.messageBox(QStringLiteral("即将打开欲转换为16x16格式的图像文件。"), toolkit::MessageKind::informationOk,
                        QStringLiteral("打开文件"));
    loadPreview(位图画板1);
    dialogs_.messageBox(QStringLiteral("即将打开欲转换为32x32格式的图像文件。"), toolkit::MessageKind::informationOk,
                        QStringLiteral("打开文件"));
    loadPreview(位图画板2);
  } else {
    loadPreview(位图画板1);
  }
}

void MainWindow::reset() {
  位图画板1->canvas().setBackgroundPicture({});
  位图画板2->canvas().setBackgroundPicture({});
  图标画板1->canvas().clear();
  图标画板2->canvas().clear();
  state_.outputIcon = icon::Bytes();
  state_.pixelBlock16 = icon::Bytes();
  state_.pixelBlock32 = icon::Bytes();
  state_.mask16 = icon::Bytes();
  state_.mask32 = icon::Bytes();
  标签1->hide();
  标签2->hide();
}

void MainWindow::save() {
  if (state_.outputIcon.empty()) {
    warn(QStringLiteral("输出图标为空，不能被保存！"));
    return;
  }
  通用对话框1.request.kind = toolkit::FileDialogKind::save;
  通用对话框1.request.filter = QStringLiteral("图标文件|*.ico");
  通用对话框1.request.folder = startFolder(lastPicture_);
  // photo.jpg suggests photo.ico beside it.
  通用对话框1.request.fileName =
      lastPicture_.isEmpty() ? QString() : QFileInfo(lastPicture_).completeBaseName() + QStringLiteral(".ico");
  通用对话框1.request.defaultExtension = QStringLiteral("ico");

  // Until the icon is safely on disk nothing of the user's work is dropped:
  // a cancelled dialog, an empty name or a failed write leave everything.
  const auto path = 通用对话框1.run(dialogs_);
  if (!path) return;
  if (path->isEmpty()) {
    warn(QStringLiteral("文件名称不能为空！"));
    return;
  }
  if (!toolkit::writeWholeFile(*path, state_.outputIcon)) {
    warn(QStringLiteral("图标文件保存失败！"));
    return;
  }
  // Pictures the edit window put on the icon canvases stay after a save.
  reset();
}

void MainWindow::clear() {
  图标画板1->canvas().setBackgroundPicture({});
  图标画板2->canvas().setBackgroundPicture({});
  reset();
}

}  // namespace ui
