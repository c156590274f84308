#pragma once
// The edit window: images of an icon as an enlarged grid of cells to repaint
// or make transparent, with actual-size previews. Members carry the control
// names.
//
// The window of the classic formats: it edits the icon's 16 and 32 images
// through ImageEditing, in a fixed 256-pixel grid with a switch between
// them. Each image has its own history, empty at every opening.

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <cstddef>
#include <optional>
#include <vector>

#include "convert/format.h"
#include "icon/cells.h"
#include "icon/image.h"
#include "toolkit/canvas_widget.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "ui/edit/image_editing.h"
#include "ui/edit/pen_controls.h"

namespace ui {

// Asks, as "取消" of either edit window does, whether to drop the edits.
bool userDropsEdits(toolkit::Dialogs& dialogs);

class EditWindow : public QDialog, private EditingView {
  Q_OBJECT

 public:
  // The format is the opener's at opening; the window edits the images of
  // the icon that the format holds among the sides 16 and 32.
  EditWindow(icon::Icon icon, convert::Format format, toolkit::Dialogs& dialogs, QWidget* parent);

  // Runs the window modally. The icon with the edits "确定" kept, every
  // image the window does not edit as it was given; nothing when the edits
  // were dropped.
  std::optional<icon::Icon> run();

  // The icon with every edit made so far.
  const icon::Icon& icon() const { return editing_.icon(); }

  toolkit::CanvasWidget* 画板1;
  toolkit::ShapeBox* 外形框1;
  toolkit::CanvasWidget* 画板2;
  toolkit::ColourLabel* 标签1;
  toolkit::ShapeBox* 外形框2;
  toolkit::CanvasWidget* 画板3;
  toolkit::ColourLabel* 标签2;
  QGroupBox* 分组框1;
  QRadioButton* 单选框1;
  QRadioButton* 单选框2;
  toolkit::ColourPicker* 颜色选择器1;
  QCheckBox* 复选框1;
  QPushButton* 按钮1;
  QPushButton* 按钮2;

 private:
  // Where an edited image shows: the grid's cell for it, its preview and
  // its label.
  struct Place {
    int cellSide;
    toolkit::CanvasWidget* preview;
    toolkit::ColourLabel* label;
  };

  void buildLayout();
  // The previews and labels of the edited images, smallest first; the
  // others' preview and label hidden.
  void placeEditedImages();
  Place& shownPlace() { return places_[editing_.shown()]; }

  // Every change of a cell ends here: the preview pixel, and the grid cell
  // when that image is on the grid, show the model's pixel over the
  // checkerboard (opaque: the colour alone).
  void showCell(std::size_t edited, icon::Cell cell) override;
  void showCursor(icon::Cell cell) override;
  void hideCursor() override;
  icon::Paint pen() const override;
  bool filling() const override;
  void takePen(icon::Paint paint) override;

  void showImage(std::size_t edited);
  void drawCell(icon::Cell cell);
  // The label of the image on the grid blue on white, the other plain.
  void highlightLabel();
  void selectImage(std::size_t edited);
  PenControls penControls() const;

  bool onGrid(QPoint position) const;
  icon::Cell cellAt(QPoint position) const;
  // The keyboard cursor: shown while the grid has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

  void cancel();

  toolkit::Dialogs& dialogs_;
  ImageEditing editing_;
  std::vector<Place> places_;
};

}  // namespace ui
