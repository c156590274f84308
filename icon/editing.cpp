/*
 * Turns tools into changes of an Image. A Stroke changes each painted cell at once, recording the
 * pixel the cell had before the stroke and the latest one painted over it; finish keeps the cells
 * whose pixel really differs. History keeps those Steps, with done_ counting how many are applied,
 * and undo and redo rewrite the pixels from their before or after values.
 */
#include "icon/editing.h"

#include <algorithm>

namespace icon {

Pixel pixelOf(Paint paint) {
  if (paint.transparent) return Pixel{};
  return {blueOf(paint.colour), greenOf(paint.colour), redOf(paint.colour), 0xFF};
}

Paint pick(const Image& image, Cell cell) {
  const Pixel pixel = pixelAt(image, cell);
  // Only alpha 0 reads as transparency, whatever colour bytes lie under it; a pixel of alpha 1 is
  // picked as its colour and later painted opaque.
  if (pixel.alpha == 0) return Paint{true, 0};
  return Paint{false, rgb(pixel.red, pixel.green, pixel.blue)};
}

bool looksAlike(Pixel a, Pixel b) { return a == b || (a.alpha == 0 && b.alpha == 0); }

std::vector<Cell> fillArea(const Image& image, Cell start) {
  if (!contains(image, start)) return {};
  const Pixel look = pixelAt(image, start);
  return connectedArea(image.side, start, [&](Cell cell) { return looksAlike(pixelAt(image, cell), look); });
}

Stroke::Stroke(Image& image, Paint paint) : image_(&image), paint_(paint) {}

bool Stroke::paint(Cell cell) {
  if (!contains(*image_, cell)) return false;
  const Pixel after = pixelOf(paint_);
  // Finding the earlier change keeps its before pixel, so a cell painted twice in one stroke still
  // undoes to the pixel it had when the stroke began.
  const auto known = std::find_if(changes_.begin(), changes_.end(), [&](const Change& c) { return c.cell == cell; });
  if (known == changes_.end())
    changes_.push_back({cell, pixelAt(*image_, cell), after});
  else
    known->after = after;
  setPixel(*image_, cell, after);
  return true;
}

void Stroke::paintLine(Cell from, Cell to) {
  for (const Cell cell : cellsOnLine(from, to)) paint(cell);
}

std::optional<Step> Stroke::finish() {
  Step step;
  for (const Change& change : changes_)
    if (change.before != change.after) step.changes.push_back(change);
  changes_.clear();
  if (step.changes.empty()) return std::nullopt;
  return step;
}

void History::push(Step step) {
  if (step.changes.empty()) return;
  steps_.resize(done_);
  steps_.push_back(std::move(step));
  ++done_;
}

bool History::canUndo() const { return done_ > 0; }
bool History::canRedo() const { return done_ < steps_.size(); }

namespace {

// Sets each changed cell to its pixel before or after the step.
std::vector<Cell> apply(const Step& step, Image& image, bool after) {
  std::vector<Cell> cells;
  cells.reserve(step.changes.size());
  for (const Change& change : step.changes) {
    // A cell the image cannot hold is skipped and not reported, so a step applied to a smaller or
    // short image changes only the cells that fit.
    if (!contains(image, change.cell)) continue;
    setPixel(image, change.cell, after ? change.after : change.before);
    cells.push_back(change.cell);
  }
  return cells;
}

}  // namespace

std::vector<Cell> History::undo(Image& image) {
  if (!canUndo()) return {};
  --done_;
  // undo lowers done_ first and applies steps_[done_]; redo raises it and applies steps_[done_ -
  // 1]. Both reach the same step, the one just past the applied ones before an undo.
  return apply(steps_[done_], image, false);
}

std::vector<Cell> History::redo(Image& image) {
  if (!canRedo()) return {};
  ++done_;
  return apply(steps_[done_ - 1], image, true);
}

}  // namespace icon
