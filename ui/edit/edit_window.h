#pragma once
// The edit window: the converted icon as an enlarged grid of cells to
// repaint or make transparent, with actual-size previews. Members carry the
// control names.
//
// Constructing it builds the controls and runs the creation handler, which
// reads the colour grids, pixel blocks and masks of the state: the opener
// builds the grids first, then calls run(). The working icons are rebuilt
// from the pixel blocks and masks at every opening, and each opening starts
// with empty histories.

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QUndoStack>
#include <optional>
#include <vector>

#include "app/state.h"
#include "icon/cells.h"
#include "toolkit/canvas_widget.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "ui/icon_format.h"

namespace ui {

// What "确定" keeps: the working icons of the sizes the format holds; the
// other stays empty.
struct EditedIcons {
  icon::Bytes icon16;
  icon::Bytes icon32;
};

class EditWindow : public QDialog {
  Q_OBJECT

 public:
  // The format is the opener's at opening; it cannot change while the
  // window runs modally.
  EditWindow(app::State& state, IconFormat format, toolkit::Dialogs& dialogs, QWidget* parent);

  // Runs the window modally. The working icons when "确定" closed it,
  // nothing when the edits were dropped.
  std::optional<EditedIcons> run();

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
  // Edit size 1 is the 16x16 image in cells of 16 pixels, 2 the 32x32
  // image in cells of 8.
  struct Grid {
    icon::Size size;
    int cellSide;
  };
  static Grid gridOf(int editSize);

  // What one stroke changed in the grid of one size: enough to take it back
  // and to do it again.
  struct Stroke {
    struct Cell {
      int column;
      int row;
      icon::Colour gridBefore, gridAfter;
    };
    struct Byte {
      std::size_t offset;
      std::uint8_t before, after;
    };
    int editSize;
    std::vector<Cell> cells;
    std::vector<Byte> iconBytes;
  };
  // A stroke being painted: its cells, the working icon as it was, the cell
  // painted last, and whether the keys paint it rather than the mouse.
  struct OpenStroke {
    Stroke stroke;
    icon::Bytes iconBefore;
    icon::Cell lastCell;
    bool byKeys;
  };
  // What makes two cells the same to a fill: every part of it equal.
  struct CellLook {
    icon::Colour colour;
    bool transparent;
    friend bool operator==(const CellLook&, const CellLook&) = default;
  };
  class StrokeCommand;

  void buildLayout();
  void created();
  void drawGrid(int editSize);
  // Every change of a cell ends here: the preview pixel, and the grid cell
  // when that size is on the grid, show the colour grid's value, or the
  // checkerboard where the working icon's mask bit is set.
  void showCell(icon::Size size, int column, int row);
  void drawCell(const Grid& grid, int column, int row);
  // The label of that size blue on white, the other as it was at opening.
  void highlightLabelOf(int editSize);
  void selectSize(int editSize);
  void paletteClicked();

  // Qt grabs the mouse for the canvas pressed, so its moves and release
  // come back here wherever they happen.
  void pressedOnGrid(QPoint position, Qt::MouseButton button);
  void movedOnGrid(QPoint position, Qt::MouseButtons buttons);
  void releasedOnGrid(Qt::MouseButton button);
  // Ends any open stroke and opens one at the cell, with the paint of
  // "透明色" or "调色板": paintCell paints with it until the stroke ends.
  void beginStroke(icon::Cell cell, bool byKeys);
  void paintCell(icon::Cell cell);
  // The cells from the one painted last to this one, as a straight line.
  void paintLineTo(icon::Cell cell);
  // The cell's 4-connected area of the same look, as one stroke.
  void fill(icon::Cell cell);
  CellLook lookOf(icon::Cell cell);
  void pickColourOf(icon::Cell cell);
  bool onGrid(QPoint position) const;
  icon::Cell cellAt(QPoint position) const;

  // The keyboard cursor: shown while the grid has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool keyPressedOnGrid(const QKeyEvent& key);
  void moveCursorTo(icon::Cell cell);
  void showCursor();

  // Painting flag false; a stroke that painted a cell becomes one step of
  // the history of its size.
  void endStroke();
  void undo();
  void redo();
  // Every place a stroke's cells live shows them as before or after it.
  void apply(const Stroke& stroke, bool after);
  QUndoStack& historyOf(int editSize);

  void cancel();

  toolkit::CanvasWidget* previewOf(icon::Size size);
  icon::Bytes& workingIconOf(icon::Size size);
  icon::ColourGrid& colourGridOf(icon::Size size);

  app::State& state_;
  const IconFormat format_;
  toolkit::Dialogs& dialogs_;
  std::optional<OpenStroke> stroke_;
  icon::Cell cursor_;
  QUndoStack history16_;
  QUndoStack history32_;
};

}  // namespace ui
