// Undo and redo, one stroke at a time, with a history for each edited image
// that lasts as long as the window.

#include <utility>

#include "ui/edit/edit_window.h"

namespace ui {

void EditWindow::endStroke() {
  if (!stroke_) return;
  OpenStroke open = std::move(*stroke_);
  stroke_.reset();
  // Paint over cells that already look like it, a fill of an area that
  // colour above all, leaves nothing to take back.
  if (std::optional<icon::Step> step = open.stroke.finish()) edited_[open.edited].history.push(std::move(*step));
}

void EditWindow::undo() {
  endStroke();
  if (edited_.empty()) return;
  for (const icon::Cell& cell : shown().history.undo(imageOf(shown()))) showCell(shown_, cell);
}

void EditWindow::redo() {
  endStroke();
  if (edited_.empty()) return;
  for (const icon::Cell& cell : shown().history.redo(imageOf(shown()))) showCell(shown_, cell);
}

}  // namespace ui
