#pragma once
// Cells of a square grid as a painter walks them: the straight line between
// two cells, and the area a fill covers.

#include <functional>
#include <vector>

namespace icon {

// Column from the left, row from the top, as the grid is shown.
struct Cell {
  int column = 0;
  int row = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Every cell the straight line from `from` to `to` crosses, from first, to
// last: each a step away from the one before, diagonal steps included.
std::vector<Cell> cellsOnLine(Cell from, Cell to);

// The cells of a side x side grid reached from `start` by steps left, right,
// up and down through cells that are `alike`; start first. Nothing when
// start lies outside the grid or is not alike itself.
std::vector<Cell> connectedArea(int side, Cell start, const std::function<bool(Cell)>& alike);

}  // namespace icon
