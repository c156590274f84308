// The model's images and the editing operations on one of them: paint, pick,
// the fill's area, strokes and their undo steps.

#include <gtest/gtest.h>

#include <algorithm>

#include "icon/editing.h"

namespace {

using icon::Cell;
using icon::Image;
using icon::Paint;
using icon::Pixel;
using icon::Storage;

constexpr Pixel red{0, 0, 255, 255};
constexpr Pixel faintRed{0, 0, 255, 1};
constexpr Pixel hiddenRed{0, 0, 255, 0};  // alpha 0 that keeps a colour
constexpr Pixel blue{255, 0, 0, 255};
// Paints are built from rgb(red, green, blue) while Pixel lists blue first, so paintRed matches
// the pixel red above.
constexpr Paint paintRed{false, icon::rgb(255, 0, 0)};
constexpr Paint paintBlue{false, icon::rgb(0, 0, 255)};
// The transparency paint still carries a colour, yet pixelOf gives the all-zero Pixel{} for it.
constexpr Paint transparency{true, icon::rgb(255, 0, 0)};

// A 4x4 image from rows of letters, top row first.
Image imageOf(std::initializer_list<const char*> rows) {
  // Letters R, f, h and B pick the pixels above and any other character leaves transparent black;
  // only the first four characters of each row are read.
  Image image = icon::blankImage(4, Storage::colour32WithMask);
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; x < 4; ++x) {
      const char c = row[x];
      icon::setPixel(image, {x, y}, c == 'R' ? red : c == 'f' ? faintRed : c == 'h' ? hiddenRed : c == 'B' ? blue : Pixel{});
    }
    ++y;
  }
  return image;
}

// Orders cells by row, then column, so tests compare which cells were given whatever order fill or
// stroke gives them in.
std::vector<Cell> sorted(std::vector<Cell> cells) {
  std::sort(cells.begin(), cells.end(),
            [](Cell a, Cell b) { return std::pair(a.row, a.column) < std::pair(b.row, b.column); });
  return cells;
}

TEST(Image, BlankValidAndFound) {
  EXPECT_EQ(icon::blankImage(256, Storage::png).bgra, icon::Bytes(256 * 256 * 4, 0));
  // blankImage still returns an image for each of these sides; isValid is what refuses them.
  for (const int side : {0, -1, 257}) EXPECT_FALSE(icon::isValid(icon::blankImage(side, Storage::png))) << side;
  Image shortImage = icon::blankImage(2, Storage::png);
  // One byte short, the last pixel (1,1) of the 2x2 image lacks part of its four bytes, so the
  // image is invalid and contains refuses that cell while (0,1), the third pixel, is still whole.
  shortImage.bgra.pop_back();
  EXPECT_FALSE(icon::isValid(shortImage));
  EXPECT_FALSE(icon::contains(shortImage, {1, 1})) << "a cell the pixels do not reach";
  EXPECT_TRUE(icon::contains(shortImage, {0, 1}));

  icon::Icon icon{{icon::blankImage(16, Storage::colour32WithMask), icon::blankImage(32, Storage::png),
                   icon::blankImage(32, Storage::colour24WithMask)}};
  // find returns the first image of the asked side in list order, so of the two 32s the PNG one;
  // no image of side 20 gives nullptr.
  ASSERT_NE(icon.find(32), nullptr);
  EXPECT_EQ(icon.find(32)->storage, Storage::png) << "the first of that side";
  EXPECT_EQ(icon.find(20), nullptr);
}

TEST(Paint, AColourIsOpaqueAndTransparencyTransparentBlack) {
  EXPECT_EQ(icon::pixelOf(paintRed), red);
  EXPECT_EQ(icon::pixelOf(transparency), Pixel{});
}

TEST(Pick, GivesTransparencyOnlyAtAlphaZero) {
  // f holds alpha 1 and h alpha 0, both over red.
  const Image image = imageOf({"Rfh.", "....", "....", "...."});
  EXPECT_EQ(icon::pick(image, {0, 0}), paintRed);
  EXPECT_EQ(icon::pick(image, {1, 0}), paintRed) << "however transparent, a colour";
  EXPECT_TRUE(icon::pick(image, {2, 0}).transparent) << "alpha 0 with a colour";
  EXPECT_TRUE(icon::pick(image, {3, 0}).transparent);
}

TEST(FillArea, JoinsCellsThatLookTheSameSideBySide) {
  // Cells join when they look the same: faint and hidden red do not join opaque red, while every
  // alpha 0 cell joins every other whatever colour it keeps.
  const Image image = imageOf({"RRfR",
                               "RhBR",
                               "..RR",
                               "R..."});
  struct Case {
    const char* name;
    Cell start;
    std::vector<Cell> want;
  };
  const Case cases[] = {
      {"round the blue, not through the faint or the hidden red", {0, 0}, {{0, 0}, {1, 0}, {0, 1}}},
      {"the right-hand column and down", {3, 0}, {{3, 0}, {3, 1}, {2, 2}, {3, 2}}},
      {"not diagonally", {0, 3}, {{0, 3}}},
      // Whatever colour lies under alpha 0, the cell shows nothing of it.
      {"every transparent cell alike, the hidden red too", {0, 2}, {{1, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}, {3, 3}}},
      {"outside", {4, 0}, {}},
      {"outside above", {0, -1}, {}},
  };
  // Both sides are sorted, so only which cells are covered counts.
  for (const Case& c : cases) EXPECT_EQ(sorted(icon::fillArea(image, c.start)), sorted(c.want)) << c.name;
}

TEST(Stroke, PaintsAtOnceAndGivesEachChangedCellOnceWithItsFirstPixel) {
  Image image = imageOf({"f...", "....", "....", "...."});
  // The stroke writes into image as each call is made, not at finish.
  icon::Stroke stroke(image, paintRed);
  EXPECT_TRUE(stroke.paint({0, 0}));
  EXPECT_EQ(icon::pixelAt(image, {0, 0}), red) << "a faint cell painted is opaque at once";
  // (0,0) was painted already and is not recorded again; the line adds (1,1), (2,1) and (3,2).
  stroke.paintLine({0, 0}, {3, 2});
  // Cells outside the 4x4 image return false and change nothing.
  EXPECT_FALSE(stroke.paint({4, 0}));
  EXPECT_FALSE(stroke.paint({-1, 2}));
  const auto step = stroke.finish();
  ASSERT_TRUE(step);
  std::vector<Cell> cells;
  for (const icon::Change& change : step->changes) {
    cells.push_back(change.cell);
    // before is the pixel as it was ahead of the stroke's first touch, so (0,0) keeps faintRed
    // even though paint has already made it red.
    EXPECT_EQ(change.before, (change.cell == Cell{0, 0} ? faintRed : Pixel{}));
    EXPECT_EQ(change.after, red);
  }
  EXPECT_EQ(sorted(cells), sorted({{0, 0}, {1, 1}, {2, 1}, {3, 2}})) << "a line without gaps, each cell once";
  // A second finish has nothing left to give.
  EXPECT_FALSE(stroke.finish()) << "finished once";
}

TEST(Stroke, ThatChangesNothingIsNoStep) {
  Image image = imageOf({"RR..", "h...", "....", "...."});
  icon::Stroke over(image, paintRed);
  over.paintLine({0, 0}, {1, 0});
  // Both cells already hold red, so no pixel changes.
  EXPECT_FALSE(over.finish()) << "red over red";

  icon::Stroke clear(image, transparency);
  // (3,3) is already all zero; (0,1) shows nothing yet its bytes differ from Pixel{}, so it alone
  // is a change.
  clear.paint({3, 3});
  clear.paint({0, 1});
  const auto step = clear.finish();
  ASSERT_TRUE(step) << "the hidden red's colour is cleared";
  ASSERT_EQ(step->changes.size(), 1u);
  EXPECT_EQ(step->changes[0].cell, (Cell{0, 1}));
  EXPECT_EQ(icon::pixelAt(image, {0, 1}), Pixel{});
}

TEST(History, UndoesAndRedoesStepsOnTheImage) {
  Image image = imageOf({"....", "....", "....", "...."});
  const Image blank = image;
  icon::History history;
  EXPECT_FALSE(history.canUndo());
  // An empty history returns no cells and leaves the image as it is.
  EXPECT_TRUE(history.undo(image).empty());

  icon::Stroke first(image, paintRed);
  first.paintLine({0, 0}, {3, 0});
  // Each stroke here changes something, so finish has a step to dereference and push.
  history.push(*first.finish());
  const Image afterFirst = image;
  icon::Stroke second(image, paintBlue);
  second.paint({0, 0});
  second.paint({0, 1});
  history.push(*second.finish());
  const Image afterSecond = image;

  // Undo returns the cells it restored: the two blue cells of the second stroke.
  EXPECT_EQ(sorted(history.undo(image)), sorted({{0, 0}, {0, 1}}));
  EXPECT_EQ(image, afterFirst);
  EXPECT_TRUE(history.canRedo());
  // The first stroke's four cells along the top row.
  EXPECT_EQ(history.undo(image).size(), 4u);
  EXPECT_EQ(image, blank);
  EXPECT_FALSE(history.canUndo());
  EXPECT_TRUE(history.undo(image).empty());

  // Redo applies the steps again in the order they were undone, first then second.
  history.redo(image);
  history.redo(image);
  EXPECT_EQ(image, afterSecond);
  EXPECT_FALSE(history.canRedo());

  // A new step after an undo drops the step that could be done again.
  history.undo(image);
  icon::Stroke third(image, transparency);
  third.paint({3, 0});
  history.push(*third.finish());
  EXPECT_FALSE(history.canRedo());
  EXPECT_TRUE(history.redo(image).empty());
  // These two undos remove the transparent stroke and then the red line, leaving the blank image.
  history.undo(image);
  history.undo(image);
  EXPECT_EQ(image, blank);
}

}  // namespace
