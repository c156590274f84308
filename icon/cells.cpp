/*
 * Walks cells of a square grid. cellsOnLine steps from one cell to the other on Bresenham's
 * integer error. connectedArea floods out through four-way neighbours, using its result vector as
 * the queue and one flag a cell so that no cell is added twice.
 */
#include "icon/cells.h"

#include <algorithm>
#include <cstdlib>

namespace icon {

std::vector<Cell> cellsOnLine(Cell from, Cell to) {
  // Bresenham's walk: one cell per step along the longer axis.
  const int dx = std::abs(to.column - from.column);
  const int dy = -std::abs(to.row - from.row);
  const int stepX = from.column < to.column ? 1 : -1;
  const int stepY = from.row < to.row ? 1 : -1;
  std::vector<Cell> cells;
  cells.reserve(static_cast<std::size_t>(std::max(dx, -dy)) + 1);
  Cell cell = from;
  // Doubling the error picks the step: twice >= dy moves a column, twice <= dx moves a row, and
  // both together make a diagonal. From (0,0) to (3,1): dx is 3, dy is -1 and error starts at 2,
  // giving (0,0), (1,0), (2,1), (3,1).
  int error = dx + dy;
  for (;;) {
    cells.push_back(cell);
    if (cell == to) return cells;
    const int twice = 2 * error;
    if (twice >= dy) error += dy, cell.column += stepX;
    if (twice <= dx) error += dx, cell.row += stepY;
  }
}

std::vector<Cell> connectedArea(int side, Cell start, const std::function<bool(Cell)>& alike) {
  auto inside = [side](Cell cell) {
    return cell.column >= 0 && cell.row >= 0 && cell.column < side && cell.row < side;
  };
  if (!inside(start) || !alike(start)) return {};
  // One flag a cell at row * side + column; reach marks a cell and tells whether it was new, so
  // each cell joins the area at most once.
  std::vector<bool> reached(static_cast<std::size_t>(side) * side, false);
  auto reach = [&](Cell cell) {
    const auto at = static_cast<std::size_t>(cell.row) * side + cell.column;
    if (reached[at]) return false;
    reached[at] = true;
    return true;
  };
  std::vector<Cell> area{start};
  reach(start);
  // The area found so far is also the queue of cells whose neighbours are
  // still to be looked at.
  for (std::size_t next = 0; next < area.size(); ++next) {
    const Cell cell = area[next];
    for (const Cell neighbour : {Cell{cell.column - 1, cell.row}, Cell{cell.column + 1, cell.row},
                                 Cell{cell.column, cell.row - 1}, Cell{cell.column, cell.row + 1}}) {
      if (inside(neighbour) && alike(neighbour) && reach(neighbour)) area.push_back(neighbour);
    }
  }
  return area;
}

}  // namespace icon
