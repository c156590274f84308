// "选择图片", "保存图标" and "清    除", and the step that takes a picture
// into a preview, which drag and drop and paste share.

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <utility>

#include "icon/icon_file.h"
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

void MainWindow::takePictures(std::vector<toolkit::PictureBytes> pictures, toolkit::CanvasWidget* preview) {
  if (preview == 位图画板2)
    document_.second = std::move(pictures.front());
  else
    document_.pictures = std::move(pictures);
  showPictures();
}

std::size_t MainWindow::shownPicture() const {
  const auto sizeOf = [](const toolkit::PictureBytes& taken) {
    const QSize size = taken.picture->size();
    return std::pair(!taken.picture->document.empty(), std::max(size.width(), size.height()));
  };
  std::size_t shown = 0;
  for (std::size_t i = 1; i < document_.pictures.size(); ++i)
    if (sizeOf(document_.pictures[i]) > sizeOf(document_.pictures[shown])) shown = i;
  return shown;
}

void MainWindow::showPictures() {
  // The previews only draw: the document keeps the bytes.
  const auto shown = [](const toolkit::PictureBytes& taken) { return toolkit::PictureBytes{{}, taken.picture}; };
  位图画板1->canvas().setDecodedBackgroundPicture(
      document_.pictures.empty() ? toolkit::PictureBytes() : shown(document_.pictures[shownPicture()]));
  位图画板2->canvas().setDecodedBackgroundPicture(shown(document_.second));
  showPictureCount();
}

void MainWindow::showPictureCount() {
  const auto format = currentFormat();
  const bool counted = format && convert::takesPicturePerSize(*format) && !document_.pictures.empty();
  图片数->setText(counted ? QStringLiteral("%1 张图片").arg(document_.pictures.size()) : QString());
  图片数->setVisible(counted);
}

const toolkit::PictureBytes& MainWindow::otherPreview(const toolkit::CanvasWidget* preview) const {
  static const toolkit::PictureBytes none;
  if (preview == 位图画板1) return document_.second;
  return document_.pictures.empty() ? none : document_.pictures[shownPicture()];
}

void MainWindow::takePictureBytes(icon::Bytes bytes, toolkit::CanvasWidget* preview) {
  auto picture =
      toolkit::decodePictureBytes(std::move(bytes), otherPreview(preview), convert::pictureDetail(*currentFormat()));
  // Refused before it reaches the preview: the earlier picture stays.
  if (!picture) {
    warn(QStringLiteral("无法识别的图像文件！"));
    return;
  }
  std::vector<toolkit::PictureBytes> taken;
  taken.push_back(std::move(*picture));
  takePictures(std::move(taken), preview);
}

void MainWindow::takePictureFiles(const QStringList& paths, toolkit::CanvasWidget* preview) {
  const convert::Format format = *currentFormat();
  const qsizetype count = convert::takesPicturePerSize(format) ? paths.size() : std::min<qsizetype>(paths.size(), 1);
  std::vector<toolkit::PictureBytes> taken;
  for (qsizetype i = 0; i < count; ++i) {
    auto picture = toolkit::readPictureFile(paths[i], otherPreview(preview), convert::pictureDetail(format));
    // A refused file names nothing: the icon still comes from the earlier pictures.
    if (!picture) {
      warn(QStringLiteral("无法识别的图像文件！"));
      return;
    }
    taken.push_back(std::move(*picture));
  }
  if (taken.empty()) return;
  takePictures(std::move(taken), preview);
  lastPicture_ = paths[static_cast<qsizetype>(preview == 位图画板2 ? 0 : shownPicture())];
}

void MainWindow::loadPreview(toolkit::CanvasWidget* preview) {
  // Set for each dialog: the second of the two-image format starts at the first's picture.
  通用对话框1.request.folder = startFolder(lastPicture_);
  通用对话框1.request.fileName = QFileInfo(lastPicture_).fileName();
  if (通用对话框1.request.kind == toolkit::FileDialogKind::openSeveral) {
    if (const auto paths = 通用对话框1.runForSeveral(dialogs_)) takePictureFiles(*paths, preview);
  } else if (const auto path = 通用对话框1.run(dialogs_)) {
    takePictureFiles({*path}, preview);
  }
}

void MainWindow::choosePicture() {
  通用对话框1.request.filter = openFilter();
  通用对话框1.request.defaultExtension.clear();

  if (!requireFormat()) return;
  const convert::Format format = *currentFormat();
  通用对话框1.request.kind =
      convert::takesPicturePerSize(format) ? toolkit::FileDialogKind::openSeveral : toolkit::FileDialogKind::open;
  if (format == convert::Format::both) {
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
  document_ = Document();
  showPictures();
  图标画板1->canvas().clear();
  图标画板2->canvas().clear();
  标签1->hide();
  标签2->hide();
}

void MainWindow::save() {
  if (!document_.icon) {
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
  const std::optional<icon::Bytes> file = icon::writeIconFile(*document_.icon);
  if (!file || !toolkit::writeWholeFile(*path, *file)) {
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
