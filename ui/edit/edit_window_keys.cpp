// The grid from the keyboard. The arrow keys move a cell cursor; Space paints
// the cell under it, or fills from it while "填充" is checked; Shift with the
// arrows paints every cell passed, as one stroke until Shift is let go; I
// picks the cell's colour as the right button does.

#include <QKeyEvent>
#include <algorithm>

#include "ui/edit/edit_window.h"

namespace ui {

bool EditWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != 画板1) return QDialog::eventFilter(watched, event);
  const bool keyStroke = stroke_ && stroke_->byKeys;
  switch (event->type()) {
    case QEvent::KeyPress:
      if (keyPressedOnGrid(static_cast<const QKeyEvent&>(*event))) return true;
      break;
    case QEvent::KeyRelease:
      if (static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Shift && keyStroke) endStroke();
      break;
    case QEvent::FocusIn:
      showCursor();
      break;
    case QEvent::FocusOut:
      if (keyStroke) endStroke();
      画板1->setMarker({});
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

bool EditWindow::keyPressedOnGrid(const QKeyEvent& key) {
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
      if (复选框1->isChecked()) {
        fill(cursor_);
      } else {
        beginStroke(cursor_, true);
        paintCell(cursor_);
        endStroke();
      }
      return true;
    case Qt::Key_I:
      endStroke();
      pickColourOf(cursor_);
      return true;
    default:
      return false;
  }
  const int last = lastCellOnGrid();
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

void EditWindow::moveCursorTo(icon::Cell cell) {
  cursor_ = cell;
  if (画板1->hasFocus()) showCursor();
}

void EditWindow::showCursor() {
  // Over the cell's outline, as drawCell draws it.
  const int k = shown().cellSide;
  画板1->setMarker(QRect(k * cursor_.column, k * cursor_.row, k + 1, k + 1));
}

}  // namespace ui
