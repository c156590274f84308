// Undo and redo, one stroke at a time, with a history per grid size that
// lasts as long as the window.

#include <algorithm>
#include <utility>

#include "ui/edit/edit_window.h"

namespace ui {

class EditWindow::StrokeCommand final : public QUndoCommand {
 public:
  StrokeCommand(EditWindow& window, Stroke stroke) : window_(window), stroke_(std::move(stroke)) {}

  // Pushing does it again: harmless, as every place already shows the end
  // of the stroke.
  void redo() override { window_.apply(stroke_, true); }
  void undo() override { window_.apply(stroke_, false); }

 private:
  EditWindow& window_;
  const Stroke stroke_;
};

void EditWindow::endStroke() {
  state_.painting = false;
  if (!stroke_) return;
  OpenStroke open = std::move(*stroke_);
  stroke_.reset();
  Stroke& stroke = open.stroke;
  if (stroke.cells.empty()) return;

  const Grid grid = gridOf(stroke.editSize);
  const icon::ColourGrid& colours = colourGridOf(grid.size);
  for (Stroke::Cell& cell : stroke.cells) cell.gridAfter = colours.at(icon::side(grid.size) - 1 - cell.row, cell.column);
  // Mask bytes are shared by eight cells: keeping bytes, not cells, takes
  // back exactly the bits this stroke set or cleared.
  const icon::Bytes& icon = workingIconOf(grid.size);
  for (std::size_t i = 0; i < icon.size(); ++i)
    if (icon[i] != open.iconBefore[i]) stroke.iconBytes.push_back({i, open.iconBefore[i], icon[i]});
  // Paint over cells that already look like it, a fill of an area that
  // colour above all, leaves nothing to take back.
  const bool changedCells = std::any_of(stroke.cells.begin(), stroke.cells.end(),
                                       [](const Stroke::Cell& cell) { return cell.gridBefore != cell.gridAfter; });
  if (!changedCells && stroke.iconBytes.empty()) return;
  historyOf(stroke.editSize).push(new StrokeCommand(*this, std::move(stroke)));
}

void EditWindow::undo() {
  endStroke();
  historyOf(state_.editSize).undo();
}

void EditWindow::redo() {
  endStroke();
  historyOf(state_.editSize).redo();
}

void EditWindow::apply(const Stroke& stroke, bool after) {
  const Grid grid = gridOf(stroke.editSize);
  icon::ColourGrid& colours = colourGridOf(grid.size);
  icon::Bytes& icon = workingIconOf(grid.size);
  for (const Stroke::Byte& byte : stroke.iconBytes) icon[byte.offset] = after ? byte.after : byte.before;
  for (const Stroke::Cell& cell : stroke.cells) {
    colours.set(icon::side(grid.size) - 1 - cell.row, cell.column, after ? cell.gridAfter : cell.gridBefore);
    // As the grid is drawn: the outline dots fall where they always do.
    showCell(grid.size, cell.column, cell.row);
  }
}

}  // namespace ui
