#pragma once
// What both edit windows do with the mouse and the keys on their grid, as
// calls on the icon model: strokes that paint or make transparent, straight
// lines, the fill, the right-click pick, the keyboard cursor, and undo and
// redo with a history for each edited image. A window lays out its
// controls, turns their events into these calls and shows what the editing
// reports through EditingView.

#include <QKeyEvent>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "icon/cells.h"
#include "icon/editing.h"
#include "icon/image.h"

namespace ui {

class EditingView {
 public:
  // A cell of an edited image changed in the model.
  virtual void showCell(std::size_t edited, icon::Cell cell) = 0;
  // The keyboard cursor moved to this cell of the image on the grid; it
  // shows while the grid has the focus.
  virtual void showCursor(icon::Cell cell) = 0;
  virtual void hideCursor() = 0;
  // What the pen lays: "透明色" or the colour of "调色板".
  virtual icon::Paint pen() const = 0;
  // Whether "填充" is checked.
  virtual bool filling() const = 0;
  // A cell's paint was picked: the window sets its pen to it.
  virtual void takePen(icon::Paint paint) = 0;

 protected:
  ~EditingView() = default;
};

class ImageEditing {
 public:
  // Edits the icon's first valid image of each side given that it has, in
  // that order; the first is on the grid.
  ImageEditing(icon::Icon icon, std::span<const int> sides, EditingView& view);

  const icon::Icon& icon() const { return icon_; }
  std::size_t editedCount() const { return edited_.size(); }
  // The edited image's place in icon().images.
  std::size_t indexOf(std::size_t edited) const { return edited_[edited].index; }
  const icon::Image& image(std::size_t edited) const { return icon_.images[edited_[edited].index]; }
  // The edited image on the grid.
  std::size_t shown() const { return shown_; }
  icon::Cell cursor() const { return cursor_; }

  // Puts another edited image on the grid; the cursor stays where it was,
  // within the new image.
  void select(std::size_t edited);

  // The mouse on the grid. A press on a cell: the left button paints, fills
  // with "填充" checked, or with Shift paints the straight line from the
  // cell painted last; the right button picks. Moves with the left button
  // held paint the line to each cell; off the cells the stroke ends.
  void press(icon::Cell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void move(std::optional<icon::Cell> cell, Qt::MouseButtons buttons);
  void release(Qt::MouseButton button);

  // The keys and the focus of the grid, as its window's event filter sees
  // them. Arrows move the cursor, Space paints or fills at it, Shift with
  // the arrows paints every cell passed as one stroke until Shift is let
  // go, I picks. True when the event was taken.
  bool gridEvent(const QEvent& event);

  // A stroke that changed a pixel becomes one step of its image's history.
  void endStroke();
  void undo();
  void redo();

 private:
  struct Edited {
    std::size_t index;  // in icon_.images
    icon::History history;
    std::optional<icon::Cell> lastPainted;
  };
  struct OpenStroke {
    std::size_t edited;
    icon::Stroke stroke;
    icon::Cell lastCell;
    bool byKeys;
  };

  icon::Image& shownImage() { return icon_.images[edited_[shown_].index]; }
  int lastCell() const { return image(shown_).side - 1; }
  bool keyPressed(const QKeyEvent& key);
  void beginStroke(icon::Cell cell, bool byKeys);
  void paintCell(icon::Cell cell);
  void paintLineTo(icon::Cell cell);
  void fill(icon::Cell cell);
  void pick(icon::Cell cell);
  void moveCursorTo(icon::Cell cell);
  void showCells(const std::vector<icon::Cell>& cells);

  icon::Icon icon_;
  std::vector<Edited> edited_;
  EditingView& view_;
  std::size_t shown_ = 0;
  std::optional<OpenStroke> stroke_;
  icon::Cell cursor_;
};

}  // namespace ui
