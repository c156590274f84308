#pragma once
// What the edit window does to one image of the icon, as operations on the
// model: painting, making transparent, picking, the fill's area, and strokes
// that become undo steps. The window only turns events into these calls and
// repaints the cells they report.

#include <optional>
#include <vector>

#include "icon/cells.h"
#include "icon/image.h"

namespace icon {

// What a tool lays on a cell: a colour, made opaque, or transparency
// (transparent black).
struct Paint {
  bool transparent = false;
  Colour colour = 0;  // 0x00BBGGRR; ignored when transparent
  friend bool operator==(const Paint&, const Paint&) = default;
};

// The pixel a paint gives.
Pixel pixelOf(Paint paint);

// What a right-click takes from a cell: transparency only at alpha 0, any
// other cell its colour, however transparent.
Paint pick(const Image& image, Cell cell);

// Whether two pixels show the same: the same colour and alpha, or both
// fully transparent, whatever colour an icon file kept under alpha 0.
bool looksAlike(Pixel a, Pixel b);

// The cells a fill from `start` covers: joined left, right, up or down
// through cells that look alike. Nothing when start lies outside the image.
std::vector<Cell> fillArea(const Image& image, Cell start);

// One undo step on one image: each cell it changed, with its pixel before
// and after.
struct Change {
  Cell cell;
  Pixel before;
  Pixel after;
};
struct Step {
  std::vector<Change> changes;
};

// A stroke being painted on an image: every cell painted is changed at
// once, and finish() gives the step that takes the whole stroke back.
class Stroke {
 public:
  Stroke(Image& image, Paint paint);
  // Paints one cell; false, changing nothing, when it lies outside.
  bool paint(Cell cell);
  // Paints the straight line from `from` to `to`, both included, with no gap.
  void paintLine(Cell from, Cell to);
  // The cells this stroke changed, each once; nothing when no pixel
  // differs from before the stroke.
  std::optional<Step> finish();

 private:
  Image* image_;
  Paint paint_;
  std::vector<Change> changes_;
};

// The history of one image: steps that can be taken back and done again.
class History {
 public:
  // A new step drops whatever could be done again.
  void push(Step step);
  bool canUndo() const;
  bool canRedo() const;
  // Takes back the last step, or does the next one again, on the image;
  // the cells it changed, for repainting; nothing when there is none.
  std::vector<Cell> undo(Image& image);
  std::vector<Cell> redo(Image& image);

 private:
  std::vector<Step> steps_;
  std::size_t done_ = 0;
};

}  // namespace icon
