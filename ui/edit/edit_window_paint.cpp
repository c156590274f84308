// Painting cells: each painted cell changes the grid display, the colour
// grid, the preview and the working icon of the size being edited. A drag
// paints the straight line between the cells the pointer passes, and with
// "填充" checked a click fills an area instead. The right button picks a
// cell's colour.

#include <algorithm>

#include "icon/operations.h"
#include "ui/edit/edit_window.h"

namespace ui {

bool EditWindow::onGrid(QPoint position) const {
  // The sunken edge, and anywhere the pointer is dragged to outside, lies
  // off the grid.
  return QRect(QPoint(0, 0), 画板1->canvas().drawingArea()).contains(position);
}

icon::Cell EditWindow::cellAt(QPoint position) const {
  const int cellSide = gridOf(state_.editSize).cellSide;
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
  state_.painting = true;
  stroke_ = OpenStroke{{state_.editSize, {}, {}}, workingIconOf(gridOf(state_.editSize).size), cell, byKeys};
  toolkit::Canvas& grid = 画板1->canvas();
  if (单选框1->isChecked()) {
    grid.setBrushColour(state_.transparentColour);
    state_.previewColour = ~state_.savedLabelColour;
  } else {
    grid.setBrushColour(颜色选择器1->colour());
    state_.previewColour = 颜色选择器1->colour();
  }
}

void EditWindow::paintLineTo(icon::Cell cell) {
  // Mouse moves arrive far apart on a quick drag: the cells between them
  // are painted too.
  if (cell == stroke_->lastCell) return;
  for (const icon::Cell& onLine : icon::cellsOnLine(stroke_->lastCell, cell)) paintCell(onLine);
  stroke_->lastCell = cell;
}

EditWindow::CellLook EditWindow::lookOf(icon::Cell cell) {
  const Grid grid = gridOf(state_.editSize);
  return {colourGridOf(grid.size).at(icon::side(grid.size) - 1 - cell.row, cell.column),
          icon::isPixelTransparent(workingIconOf(grid.size), grid.size, cell.column + 1, cell.row + 1).value_or(false)};
}

void EditWindow::fill(icon::Cell cell) {
  const CellLook look = lookOf(cell);
  const std::vector<icon::Cell> area = icon::connectedArea(
      icon::side(gridOf(state_.editSize).size), cell, [&](icon::Cell other) { return lookOf(other) == look; });
  beginStroke(cell, false);
  for (const icon::Cell& inArea : area) paintCell(inArea);
  endStroke();
}

void EditWindow::paintCell(icon::Cell cell) {
  toolkit::Canvas& canvas = 画板1->canvas();
  const Grid grid = gridOf(state_.editSize);
  const int column = cell.column;
  const int row = cell.row;
  const int gridRow = icon::side(grid.size) - 1 - row;
  icon::ColourGrid& colours = colourGridOf(grid.size);

  std::vector<Stroke::Cell>& touched = stroke_->stroke.cells;
  if (std::none_of(touched.begin(), touched.end(),
                   [&](const Stroke::Cell& cell) { return cell.column == column && cell.row == row; }))
    touched.push_back({column, row, colours.at(gridRow, column), 0});

  colours.set(gridRow, column, canvas.brushColour());
  icon::Bytes& workingIcon = workingIconOf(grid.size);
  [[maybe_unused]] const bool patched =
      单选框1->isChecked() ? icon::makePixelTransparent(workingIcon, grid.size, column + 1, row + 1)
                           : icon::paintPixel(workingIcon, grid.size, column + 1, row + 1, state_.previewColour);
  Q_ASSERT_X(patched, "paintCell", "the opening builds a working icon for every size shown");
  showCell(grid.size, column, row);
}

void EditWindow::pickColourOf(icon::Cell cell) {
  const Grid grid = gridOf(state_.editSize);
  const int column = cell.column;
  const int row = cell.row;
  // What the cell shows can be a colour over a set mask bit: the bit decides.
  if (icon::isPixelTransparent(workingIconOf(grid.size), grid.size, column + 1, row + 1).value_or(false)) {
    单选框1->setChecked(true);
    return;
  }
  单选框2->setChecked(true);
  paletteClicked();
  颜色选择器1->setColour(colourGridOf(grid.size).at(icon::side(grid.size) - 1 - row, column));
}

}  // namespace ui
