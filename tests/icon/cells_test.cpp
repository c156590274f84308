// The line a stroke paints between two cells and the area a fill covers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "icon/cells.h"

namespace {

using icon::Cell;

// Prints each cell as "(column,row)" in list order, so a failed comparison shows both lists
// readably and a wrong order fails as surely as a wrong cell.
std::string shown(const std::vector<Cell>& cells) {
  std::string text;
  for (const Cell& cell : cells) text += "(" + std::to_string(cell.column) + "," + std::to_string(cell.row) + ")";
  return text;
}

TEST(CellsOnLine, RunsFromFirstToLastInSingleSteps) {
  struct Case {
    const char* name;
    Cell from, to;
    std::vector<Cell> want;
  };
  // Each line runs from its first cell to its last inclusive, one cell per step along the longer
  // axis; in "shallow" six columns of travel carry two rows of rise, so the row steps up at
  // columns 2 and 5.
  const Case cases[] = {
      {"one cell", {3, 3}, {3, 3}, {{3, 3}}},
      {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"diagonal, backwards", {3, 0}, {0, 3}, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {"row, leftwards", {5, 2}, {2, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
      {"shallow", {0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      {"steep, upwards", {2, 6}, {0, 0}, {{2, 6}, {2, 5}, {1, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(icon::cellsOnLine(c.from, c.to)), shown(c.want)) << c.name;
  }
}

TEST(CellsOnLine, AcrossTheWholeGridEveryStepTouchesTheCellBefore) {
  // The column span of 30 beats the row span of 29, so columns lead: 31 cells, each one column
  // right and at most one row from the one before.
  const std::vector<Cell> line = icon::cellsOnLine({0, 31}, {30, 2});
  ASSERT_EQ(line.size(), 31u) << "one cell per column of the longer axis";
  for (std::size_t i = 1; i < line.size(); ++i) {
    EXPECT_EQ(line[i].column - line[i - 1].column, 1) << i;
    EXPECT_LE(std::abs(line[i].row - line[i - 1].row), 1) << i;
  }
  EXPECT_EQ(line.back(), (Cell{30, 2}));
}

TEST(ConnectedArea, StepsAroundAHoleButNotAcrossCorners) {
  // '#' cells are alike: a ring round a hole, a cell touching it only at a
  // corner, and a separate cell.
  const std::vector<std::string> rows = {
      "###..",
      "#.#..",
      "###..",
      "...#.",
      "#....",
  };
  auto alike = [&](Cell cell) { return rows[cell.row][cell.column] == '#'; };
  // From (1,0) the fill goes round the hole at (1,1); (3,3) meets the ring only at the corner of
  // (2,2), so side-by-side steps never reach it, nor the lone (0,4).
  const std::vector<Cell> area = icon::connectedArea(5, {1, 0}, alike);
  EXPECT_EQ(area.front(), (Cell{1, 0}));
  std::vector<std::string> covered(5, ".....");
  for (const Cell& cell : area) covered[cell.row][cell.column] = '#';
  EXPECT_EQ(covered, (std::vector<std::string>{"###..", "#.#..", "###..", ".....", "....."}));
  // Eight is the 3x3 ring without its hole; a cell listed twice would make the list longer than
  // the painted grid shows.
  EXPECT_EQ(area.size(), 8u) << "each cell once";

  EXPECT_TRUE(icon::connectedArea(5, {1, 1}, alike).empty()) << "start not alike";
  EXPECT_TRUE(icon::connectedArea(5, {5, 0}, alike).empty()) << "start outside";
  EXPECT_EQ(icon::connectedArea(5, {0, 4}, alike).size(), 1u);
}

TEST(ConnectedArea, CoversAWholeGridOfAlikeCells) {
  // Every one of the 1024 cells of a 32 by 32 grid, reached from the far corner.
  EXPECT_EQ(icon::connectedArea(32, {31, 31}, [](Cell) { return true; }).size(), 32u * 32u);
}

}  // namespace
