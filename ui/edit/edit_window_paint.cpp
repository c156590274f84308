// Painting cells: each cell a stroke paints in the image on the grid is
// shown again in the grid and the preview. A drag paints the straight line
// between the cells the pointer passes, and with "填充" checked a click
// fills an area instead. The right button picks a cell's colour.

#include "ui/edit/edit_window.h"

namespace ui {

bool EditWindow::onGrid(QPoint position) const {
  // The sunken edge, and anywhere the pointer is dragged to outside, lies
  // off the grid.
  return QRect(QPoint(0, 0), 画板1->canvas().drawingArea()).contains(position);
}

icon::Cell EditWindow::cellAt(QPoint position) const {
  const int cellSide = edited_[shown_].cellSide;
  return {position.x() / cellSide, position.y() / cellSide};
}

void EditWindow::pressedOnGrid(QPoint position, Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    endStroke();
    if (!onGrid(position)) return;
    moveCursorTo(cellAt(position));
    pickColourOf(cellAt(position));
    return;
  }
  if (button != Qt::LeftButton || !onGrid(position)) return;
  const icon::Cell cell = cellAt(position);
  moveCursorTo(cell);
  if (复选框1->isChecked()) return fill(cell);
  beginStroke(cell, false);
  paintCell(cell);
}

void EditWindow::movedOnGrid(QPoint position, Qt::MouseButtons buttons) {
  // The pointer passing by leaves a stroke of the keys alone.
  if (!stroke_ || stroke_->byKeys) return;
  // A release we never saw ends the stroke, and so does leaving the grid:
  // coming back with the button held paints nothing until the next press.
  if (!buttons.testFlag(Qt::LeftButton) || !onGrid(position)) return endStroke();
  paintLineTo(cellAt(position));
}

void EditWindow::releasedOnGrid(Qt::MouseButton button) {
  if (button == Qt::LeftButton && stroke_ && !stroke_->byKeys) endStroke();
}

void EditWindow::beginStroke(icon::Cell cell, bool byKeys) {
  endStroke();
  const icon::Paint paint = 单选框1->isChecked() ? icon::Paint{.transparent = true}
                                                 : icon::Paint{.transparent = false, .colour = 颜色选择器1->colour()};
  stroke_.emplace(OpenStroke{shown_, icon::Stroke(imageOf(shown()), paint), cell, byKeys});
}

void EditWindow::paintCell(icon::Cell cell) {
  if (stroke_->stroke.paint(cell)) showCell(stroke_->edited, cell);
}

void EditWindow::paintLineTo(icon::Cell cell) {
  // Mouse moves arrive far apart on a quick drag: the cells between them
  // are painted too.
  if (cell == stroke_->lastCell) return;
  stroke_->stroke.paintLine(stroke_->lastCell, cell);
  for (const icon::Cell& onLine : icon::cellsOnLine(stroke_->lastCell, cell)) showCell(stroke_->edited, onLine);
  stroke_->lastCell = cell;
}

void EditWindow::fill(icon::Cell cell) {
  const std::vector<icon::Cell> area = icon::fillArea(imageOf(shown()), cell);
  beginStroke(cell, false);
  for (const icon::Cell& inArea : area) paintCell(inArea);
  endStroke();
}

void EditWindow::pickColourOf(icon::Cell cell) {
  // Transparency only where alpha is 0: a partly transparent cell gives its colour.
  const icon::Paint picked = icon::pick(imageOf(shown()), cell);
  if (picked.transparent) {
    单选框1->setChecked(true);
    return;
  }
  单选框2->setChecked(true);
  paletteClicked();
  颜色选择器1->setColour(picked.colour);
}

}  // namespace ui
