#pragma once
// The edit window: images of an icon as an enlarged grid of cells to repaint
// or make transparent, with actual-size previews. Members carry the control
// names.
//
// It edits the icon it is given, its 16 and 32 images, through the editing
// operations of the model (icon/editing.h): the window turns mouse and key
// events into those calls and repaints the cells they report. Each image has
// its own history, empty at every opening.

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
#include "icon/editing.h"
#include "icon/image.h"
#include "toolkit/canvas_widget.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"

namespace ui {

class EditWindow : public QDialog {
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
  const icon::Icon& icon() const { return icon_; }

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
  // An image the window edits: where it is in the icon, the grid's cell
  // for it, its preview and label, and its history.
  struct EditedImage {
    std::size_t index;  // in icon_.images
    int cellSide;
    toolkit::CanvasWidget* preview;
    toolkit::ColourLabel* label;
    icon::History history;
  };
  // A stroke being painted on one edited image: the cell painted last, and
  // whether the keys paint it rather than the mouse.
  struct OpenStroke {
    std::size_t edited;  // in edited_
    icon::Stroke stroke;
    icon::Cell lastCell;
    bool byKeys;
  };

  void buildLayout();
  // The edited images of the format, smallest first, each with its preview
  // and label; the others' preview and label hidden.
  void chooseEditedImages(convert::Format format);
  icon::Image& imageOf(const EditedImage& edited);
  EditedImage& shown() { return edited_[shown_]; }
  int lastCellOnGrid();

  // Every change of a cell ends here: the preview pixel, and the grid cell
  // when that image is on the grid, show the model's pixel over the
  // checkerboard (opaque: the colour alone).
  void showCell(std::size_t edited, icon::Cell cell);
  void showImage(std::size_t edited);
  void drawCell(icon::Cell cell);
  // The label of the image on the grid blue on white, the other plain.
  void highlightLabel();
  void selectImage(std::size_t edited);
  void paletteClicked();

  // Qt grabs the mouse for the canvas pressed, so its moves and release
  // come back here wherever they happen.
  void pressedOnGrid(QPoint position, Qt::MouseButton button);
  void movedOnGrid(QPoint position, Qt::MouseButtons buttons);
  void releasedOnGrid(Qt::MouseButton button);
  // Ends any open stroke and opens one at the cell with the paint of
  // "透明色" or "调色板": paintCell paints with it until the stroke ends.
  void beginStroke(icon::Cell cell, bool byKeys);
  void paintCell(icon::Cell cell);
  // The cells from the one painted last to this one, as a straight line.
  void paintLineTo(icon::Cell cell);
  // The cell's area of the same look, as one stroke.
  void fill(icon::Cell cell);
  void pickColourOf(icon::Cell cell);
  bool onGrid(QPoint position) const;
  icon::Cell cellAt(QPoint position) const;

  // The keyboard cursor: shown while the grid has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool keyPressedOnGrid(const QKeyEvent& key);
  void moveCursorTo(icon::Cell cell);
  void showCursor();

  // A stroke that changed a pixel becomes one step of its image's history.
  void endStroke();
  void undo();
  void redo();

  void cancel();

  icon::Icon icon_;
  toolkit::Dialogs& dialogs_;
  std::vector<EditedImage> edited_;
  std::size_t shown_ = 0;  // the edited image on the grid
  std::optional<OpenStroke> stroke_;
  icon::Cell cursor_;
};

}  // namespace ui
