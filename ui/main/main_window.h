#pragma once
// The main window: format choice, picture choice and preview, conversion,
// editing, saving, clearing and quitting. Members carry the control names.
// It owns what it works on; the edit window gets a copy of the icon and
// hands back what it kept.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "convert/format.h"
#include "convert/make_icon.h"
#include "icon/image.h"
#include "toolkit/canvas_widget.h"
#include "toolkit/dialogs.h"
#include "toolkit/picture.h"

namespace ui {

// The pictures taken and the icon made from them.
struct Document {
  // What 位图画板1 shows: the picture taken in a classic format, or all the
  // pictures taken at once in 多尺寸 or 网站图标, which show their largest.
  std::vector<toolkit::PictureBytes> pictures;
  // What 位图画板2 shows: the two-image format's 32x32 picture.
  toolkit::PictureBytes second;
  // What "保存图标" writes and "编　　辑" edits; nothing before a conversion.
  std::optional<icon::Icon> icon;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // exitProgram ends the program with the given code; "退　　出" calls it.
  MainWindow(toolkit::Dialogs& dialogs, std::function<void(int)> exitProgram);

  // The first checked format radio button, read afresh on every call;
  // nothing while none is checked.
  std::optional<convert::Format> currentFormat() const;

  const Document& document() const { return document_; }

  // Places the window centred and shows it.
  void open();

  // Handlers of the six buttons.
  void choosePicture();
  void convert();
  void edit();
  std::optional<icon::Icon> runEditWindow(convert::Format format);
  void save();
  void clear();
  void exit();
  // Ctrl+V: a picture from the clipboard, taken as if chosen by "选择图片".
  // Ctrl+O and Ctrl+S run "选择图片" and "保存图标".
  void paste();

  QPushButton* 选择图片;
  QPushButton* 转换;
  QPushButton* 编辑;
  QPushButton* 保存;
  QPushButton* 清除;
  QPushButton* 退出;
  QGroupBox* 分组框2;
  toolkit::CanvasWidget* 位图画板1;
  toolkit::CanvasWidget* 位图画板2;
  QGroupBox* 分组框3;
  toolkit::CanvasWidget* 图标画板1;
  QLabel* 标签1;
  toolkit::CanvasWidget* 图标画板2;
  QLabel* 标签2;
  QGroupBox* 分组框1;
  QRadioButton* 单选框1;
  QRadioButton* 单选框2;
  QRadioButton* 单选框3;
  QRadioButton* 单选框4;
  QRadioButton* 单选框5;
  QCheckBox* 保持比例;
  // How many pictures 多尺寸 and 网站图标 convert: "3 张图片".
  QLabel* 图片数;
  toolkit::FileDialog 通用对话框1;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Local files dropped on the window are taken as if chosen by "选择图片".
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildLayout();
  void warn(const QString& text);
  // False, after saying so, when no format radio button is checked.
  bool requireFormat();
  // Runs the open dialog and takes the chosen files into a preview: in
  // 多尺寸 and 网站图标 any number at once.
  void loadPreview(toolkit::CanvasWidget* preview);
  // The one way pictures reach a preview, whether chosen, dropped or pasted:
  // a classic format takes the first, 多尺寸 and 网站图标 take them all.
  // When one is no picture, all are refused and the earlier pictures stay.
  void takePictureFiles(const QStringList& paths, toolkit::CanvasWidget* preview);
  void takePictureBytes(icon::Bytes bytes, toolkit::CanvasWidget* preview);
  void takePictures(std::vector<toolkit::PictureBytes> pictures, toolkit::CanvasWidget* preview);
  // The other preview's picture: one file chosen for both sizes is decoded once.
  const toolkit::PictureBytes& otherPreview(const toolkit::CanvasWidget* preview) const;
  // 位图画板2 when the point lies on it in the two-image format, else 位图画板1.
  toolkit::CanvasWidget* previewAt(QPoint globalPosition) const;
  // The previews and the picture count as the document has them.
  void showPictures();
  // In 多尺寸 and 网站图标, how many pictures they convert.
  void showPictureCount();
  // The picture 位图画板1 shows: the largest, a drawing counting as larger
  // than any pixel picture; among equals the first. Pictures must not be empty.
  std::size_t shownPicture() const;
  // The icon of the format from the pictures the previews show.
  convert::Conversion makeIcon(convert::Format format);
  // What "保存图标" and "清    除" both empty.
  void reset();

  Document document_;
  toolkit::Dialogs& dialogs_;
  std::function<void(int)> exitProgram_;
  // The picture file taken last this run, chosen, dropped or pasted as a
  // file (of several, the one shown): both dialogs start in its folder.
  // Empty until then.
  QString lastPicture_;
};

}  // namespace ui
