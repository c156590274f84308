#pragma once
// The edit window of the formats of many sizes (多尺寸, 网站图标): every
// size of the icon in a column of buttons with its thumbnail at actual
// size, the chosen size on a grid that fills the window and zooms, the pen
// controls, and "Windows预览". The window can be resized and maximised.
// Members carry the control names.

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <cstddef>
#include <optional>
#include <vector>

#include "convert/format.h"
#include "icon/image.h"
#include "toolkit/cell_grid.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/thumbnail_button.h"
#include "ui/edit/image_editing.h"
#include "ui/edit/pen_controls.h"
#include "ui/edit/windows_preview.h"

namespace ui {

class SizesEditWindow : public QDialog, private EditingView {
  Q_OBJECT

 public:
  // Edits every image of the format's sides that the icon has.
  SizesEditWindow(icon::Icon icon, convert::Format format, toolkit::Dialogs& dialogs, QWidget* parent);

  // Runs the window modally. The icon with the edits "确定" kept, every
  // image not edited exactly as it was given; nothing when the edits were
  // dropped.
  std::optional<icon::Icon> run();

  const icon::Icon& icon() const { return editing_.icon(); }
  void selectSize(std::size_t edited);

  QSplitter* 分栏;  // the sizes, the grid, and the tools with Windows预览
  QScrollArea* 尺寸列表;
  std::vector<toolkit::ThumbnailButton*> 尺寸按钮;  // one per edited image, smallest first
  toolkit::CellGrid* 网格;
  QGroupBox* 分组框1;
  QRadioButton* 单选框1;
  QRadioButton* 单选框2;
  toolkit::ColourPicker* 颜色选择器1;
  QCheckBox* 复选框1;
  QPushButton* 放大按钮;
  QPushButton* 缩小按钮;
  QPushButton* 适合按钮;
  WindowsPreview* Windows预览;
  QPushButton* 按钮1;
  QPushButton* 按钮2;

 private:
  void buildLayout(convert::Format format);
  QWidget* buildSizeList();
  QWidget* buildTools();

  void showCell(std::size_t edited, icon::Cell cell) override;
  void showCursor(icon::Cell cell) override;
  void hideCursor() override;
  icon::Paint pen() const override;
  bool filling() const override;
  void takePen(icon::Paint paint) override;
  PenControls penControls() const;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void cancel();

  toolkit::Dialogs& dialogs_;
  ImageEditing editing_;
};

}  // namespace ui
