#pragma once
// A square grid of enlarged cells that fills the space it has and zooms:
// whole-pixel square cells, centred while the grid is smaller than its view
// and scrolled when larger, grid lines while a cell is at least
// gridLinesFrom pixels wide, and a keyboard cursor kept in view. Changing a
// cell repaints that cell alone.

#include <QImage>
#include <QScrollArea>
#include <optional>

#include "icon/cells.h"

namespace toolkit {

inline constexpr int gridLinesFrom = 4;
inline constexpr int largestCellSide = 128;

// The largest whole-pixel cell side at which `side` cells fit in the view;
// at least 1.
int fittingCellSide(QSize view, int side);
// The cell side one zoom step in or out from this one, within 1 and
// largestCellSide.
int zoomedIn(int cellSide);
int zoomedOut(int cellSide);

class CellGrid : public QScrollArea {
  Q_OBJECT

 public:
  // `name` is the object name; `accessibleName` names the focusable surface.
  CellGrid(QWidget* parent, const QString& name, const QString& accessibleName);

  // One pixel per cell, side x side, opaque: what each cell shows. The
  // zoom fits the view again when the side changes.
  void setCells(QImage cells);
  void setCell(icon::Cell cell, QRgb colour);
  int side() const;

  int cellSide() const { return cellSide_; }
  // Whether the cell side follows the view's size: until the user zooms,
  // and again after zoomToFit.
  bool fitsView() const { return fitsView_; }
  // Zooms by one step keeping `anchor` where it is in the viewport (the
  // pointer's cell under the pointer, the cursor in view).
  void zoomIn(std::optional<icon::Cell> anchor = std::nullopt);
  void zoomOut(std::optional<icon::Cell> anchor = std::nullopt);
  void zoomToFit();

  // The keyboard cursor's cell, outlined over it and scrolled into view;
  // nothing hides it.
  void setMarker(std::optional<icon::Cell> cell);
  std::optional<icon::Cell> marker() const { return marker_; }

  // The widget that draws the cells and takes the focus, the keys and the
  // mouse: windows filter its events.
  QWidget* surface() const;
  // A cell's rectangle on the surface, its grid lines excluded.
  QRect cellRect(icon::Cell cell) const;

 signals:
  // Only on a cell.
  void pressed(icon::Cell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  // The pointer's cell, nothing off the cells; buttons are those held.
  void moved(std::optional<icon::Cell> cell, Qt::MouseButtons buttons);
  void released(Qt::MouseButton button);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Surface;
  void setCellSide(int cellSide, std::optional<icon::Cell> anchor);
  // The cell with the grid lines around it: what the marker outlines and
  // what a changed cell repaints.
  QRect cellRectWithLines(icon::Cell cell) const;
  void scrollToMarker();

  Surface* surface_;
  QImage cells_;
  int cellSide_ = 1;
  bool fitsView_ = true;
  std::optional<icon::Cell> marker_;
};

}  // namespace toolkit
