#include "ui/edit/image_editing.h"

#include <algorithm>
#include <utility>

namespace ui {

ImageEditing::ImageEditing(icon::Icon icon, std::span<const int> sides, EditingView& view)
    : icon_(std::move(icon)), view_(view) {
  for (int side : sides) {
    const icon::Image* image = icon_.find(side);
    if (image && icon::isValid(*image))
      edited_.push_back({static_cast<std::size_t>(image - icon_.images.data()), {}, std::nullopt});
  }
}

void ImageEditing::select(std::size_t edited) {
  // A stroke of the keys belongs to the grid it began on.
  endStroke();
  shown_ = edited;
  const int last = lastCell();
  moveCursorTo({std::min(cursor_.column, last), std::min(cursor_.row, last)});
}

void ImageEditing::press(icon::Cell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (edited_.empty()) return;
  if (button == Qt::RightButton) {
    endStroke();
    moveCursorTo(cell);
    pick(cell);
    return;
  }
  if (button != Qt::LeftButton) return;
  moveCursorTo(cell);
  if (view_.filling()) return fill(cell);
  const std::optional<icon::Cell> from = edited_[shown_].lastPainted;
  if (modifiers.testFlag(Qt::ShiftModifier) && from) {
    // The line and whatever the drag adds to it are one step.
    beginStroke(*from, false);
    paintLineTo(cell);
    return;
  }
  beginStroke(cell, false);
  paintCell(cell);
}

void ImageEditing::move(std::optional<icon::Cell> cell, Qt::MouseButtons buttons) {
  // The pointer passing by leaves a stroke of the keys alone.
  if (!stroke_ || stroke_->byKeys) return;
  // A release we never saw ends the stroke, and so does leaving the grid:
  // coming back with the button held paints nothing until the next press.
  if (!buttons.testFlag(Qt::LeftButton) || !cell) return endStroke();
  paintLineTo(*cell);
}

void ImageEditing::release(Qt::MouseButton button) {
  if (button == Qt::LeftButton && stroke_ && !stroke_->byKeys) endStroke();
}

bool ImageEditing::gridEvent(const QEvent& event) {
  const bool keyStroke = stroke_ && stroke_->byKeys;
  switch (event.type()) {
    case QEvent::KeyPress:
      return keyPressed(static_cast<const QKeyEvent&>(event));
    case QEvent::KeyRelease:
      if (static_cast<const QKeyEvent&>(event).key() == Qt::Key_Shift && keyStroke) endStroke();
      return false;
    case QEvent::FocusIn:
      view_.showCursor(cursor_);
      return false;
    case QEvent::FocusOut:
      if (keyStroke) endStroke();
      view_.hideCursor();
      return false;
    default:
      return false;
  }
}

bool ImageEditing::keyPressed(const QKeyEvent& key) {
  if (edited_.empty()) return false;
  // Ctrl and Alt keys belong to the window's shortcuts.
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  icon::Cell to = cursor_;
  switch (key.key()) {
    case Qt::Key_Left:
      --to.column;
      break;
    case Qt::Key_Right:
      ++to.column;
      break;
    case Qt::Key_Up:
      --to.row;
      break;
    case Qt::Key_Down:
      ++to.row;
      break;
    case Qt::Key_Space:
      if (view_.filling()) {
        fill(cursor_);
      } else {
        beginStroke(cursor_, true);
        paintCell(cursor_);
        endStroke();
      }
      return true;
    case Qt::Key_I:
      endStroke();
      pick(cursor_);
      return true;
    default:
      return false;
  }
  const int last = lastCell();
  to = {std::clamp(to.column, 0, last), std::clamp(to.row, 0, last)};
  if (!key.modifiers().testFlag(Qt::ShiftModifier)) {
    if (stroke_ && stroke_->byKeys) endStroke();
    moveCursorTo(to);
    return true;
  }
  if (!stroke_ || !stroke_->byKeys) {
    beginStroke(cursor_, true);
    paintCell(cursor_);
  }
  moveCursorTo(to);
  paintLineTo(to);
  return true;
}


void ImageEditing::beginStroke(icon::Cell cell, bool byKeys) {
  endStroke();
  stroke_.emplace(OpenStroke{shown_, icon::Stroke(shownImage(), view_.pen()), cell, byKeys});
}

void ImageEditing::paintCell(icon::Cell cell) {
  if (stroke_->stroke.paint(cell)) view_.showCell(stroke_->edited, cell);
  edited_[stroke_->edited].lastPainted = cell;
}

void ImageEditing::paintLineTo(icon::Cell cell) {
  // Mouse moves arrive far apart on a quick drag: the cells between them
  // are painted too.
  if (cell == stroke_->lastCell) return;
  stroke_->stroke.paintLine(stroke_->lastCell, cell);
  for (const icon::Cell& onLine : icon::cellsOnLine(stroke_->lastCell, cell)) view_.showCell(stroke_->edited, onLine);
  stroke_->lastCell = cell;
  edited_[stroke_->edited].lastPainted = cell;
}

void ImageEditing::fill(icon::Cell cell) {
  const std::vector<icon::Cell> area = icon::fillArea(shownImage(), cell);
  beginStroke(cell, false);
  for (const icon::Cell& inArea : area)
    if (stroke_->stroke.paint(inArea)) view_.showCell(shown_, inArea);
  endStroke();
}

void ImageEditing::pick(icon::Cell cell) {
  // Transparency only where alpha is 0: a partly transparent cell gives its colour.
  view_.takePen(icon::pick(shownImage(), cell));
}

void ImageEditing::moveCursorTo(icon::Cell cell) {
  cursor_ = cell;
  view_.showCursor(cell);
}

void ImageEditing::endStroke() {
  if (!stroke_) return;
  OpenStroke open = std::move(*stroke_);
  stroke_.reset();
  // Paint over cells that already look like it, a fill of an area that
  // colour above all, leaves nothing to take back.
  if (std::optional<icon::Step> step = open.stroke.finish()) edited_[open.edited].history.push(std::move(*step));
}

void ImageEditing::showCells(const std::vector<icon::Cell>& cells) {
  for (const icon::Cell& cell : cells) view_.showCell(shown_, cell);
}

void ImageEditing::undo() {
  endStroke();
  if (!edited_.empty()) showCells(edited_[shown_].history.undo(shownImage()));
}

void ImageEditing::redo() {
  endStroke();
  if (!edited_.empty()) showCells(edited_[shown_].history.redo(shownImage()));
}

}  // namespace ui
