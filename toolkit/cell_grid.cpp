#include "toolkit/cell_grid.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <cmath>

#include "toolkit/canvas_widget.h"
#include "toolkit/colour.h"

namespace toolkit {

namespace {

constexpr icon::Colour gridLineColour = icon::rgb(128, 160, 128);
// Cell sides zoom steps stop at: fine steps while small, coarser while large.
constexpr std::array zoomSteps{1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128};
static_assert(zoomSteps.back() == largestCellSide);

}  // namespace

int fittingCellSide(QSize view, int side) {
  if (side <= 0) return 1;
  // side cells of k pixels and the closing grid line.
  return std::max(1, (std::min(view.width(), view.height()) - 1) / side);
}

int zoomedIn(int cellSide) {
  const auto next = std::upper_bound(zoomSteps.begin(), zoomSteps.end(), cellSide);
  return next == zoomSteps.end() ? largestCellSide : *next;
}

int zoomedOut(int cellSide) {
  const auto next = std::lower_bound(zoomSteps.begin(), zoomSteps.end(), cellSide);
  return next == zoomSteps.begin() ? 1 : *std::prev(next);
}

// Draws the exposed cells, their grid lines and the marker, and turns the
// mouse into cells for the grid's signals. Keys pass on to the window's
// event filter, and on to the scroll area when nobody takes them.
class CellGrid::Surface : public QWidget {
 public:
  Surface(CellGrid* grid, const QString& accessibleName) : QWidget(grid), grid_(*grid) {
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The right button picks a colour.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // The cell under a point of the surface; nothing on the closing line or
  // outside.
  std::optional<icon::Cell> cellAt(QPointF position) const {
    const int k = grid_.cellSide_;
    const int column = static_cast<int>(std::floor(position.x() / k));
    const int row = static_cast<int>(std::floor(position.y() / k));
    const int side = grid_.side();
    if (column < 0 || row < 0 || column >= side || row >= side) return std::nullopt;
    return icon::Cell{column, row};
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (grid_.cells_.isNull()) return;
    QPainter painter(this);
    // Whole-pixel enlargement: every cell a flat square, on any screen scale.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const int k = grid_.cellSide_;
    const int side = grid_.side();
    const QRect whole(0, 0, side * k + 1, side * k + 1);
    const QColor lines(toQRgb(gridLineColour));
    for (const QRect& exposed : event->region()) {
      const int firstColumn = exposed.left() / k, lastColumn = std::min(side - 1, exposed.right() / k);
      const int firstRow = exposed.top() / k, lastRow = std::min(side - 1, exposed.bottom() / k);
      if (firstColumn <= lastColumn && firstRow <= lastRow) {
        const QRect cells(QPoint(firstColumn, firstRow), QPoint(lastColumn, lastRow));
        painter.drawImage(QRect(cells.topLeft() * k, cells.size() * k), grid_.cells_, cells);
      }
      if (k >= gridLinesFrom) {
        // A line on the first pixel of each cell, and the closing one.
        for (int column = (exposed.left() + k - 1) / k; column <= std::min(side, exposed.right() / k); ++column)
          painter.fillRect(QRect(column * k, exposed.top(), 1, exposed.height()) & whole, lines);
        for (int row = (exposed.top() + k - 1) / k; row <= std::min(side, exposed.bottom() / k); ++row)
          painter.fillRect(QRect(exposed.left(), row * k, exposed.width(), 1) & whole, lines);
      } else {
        // No lines: the closing line's place shows the background around.
        const QColor background = palette().color(QPalette::Window);
        painter.fillRect(QRect(side * k, 0, 1, whole.height()) & exposed, background);
        painter.fillRect(QRect(0, side * k, whole.width(), 1) & exposed, background);
      }
    }
    if (grid_.marker_) {
      const QRect ring = grid_.cellRectWithLines(*grid_.marker_);
      if (event->region().intersects(ring)) paintMarker(painter, ring);
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (const auto cell = cellAt(event->position())) emit grid_.pressed(*cell, event->button(), event->modifiers());
  }
  // Qt grabs the mouse while a button is held: moves off the surface arrive
  // here too, as nothing.
  void mouseMoveEvent(QMouseEvent* event) override { emit grid_.moved(cellAt(event->position()), event->buttons()); }
  void mouseReleaseEvent(QMouseEvent* event) override { emit grid_.released(event->button()); }

  void wheelEvent(QWheelEvent* event) override {
    const int turn = event->angleDelta().y();
    if (!event->modifiers().testFlag(Qt::ControlModifier) || turn == 0) {
      // The scroll area scrolls.
      event->ignore();
      return;
    }
    const auto anchor = cellAt(event->position());
    if (turn > 0)
      grid_.zoomIn(anchor);
    else
      grid_.zoomOut(anchor);
  }

 private:
  CellGrid& grid_;
};

CellGrid::CellGrid(QWidget* parent, const QString& name, const QString& accessibleName)
    : QScrollArea(parent), surface_(new Surface(this, accessibleName)) {
  setObjectName(name);
  // The surface takes the focus, not the frame around it.
  setFocusPolicy(Qt::NoFocus);
  setWidgetResizable(false);
  setAlignment(Qt::AlignCenter);
  surface_->resize(1, 1);
  setWidget(surface_);
}

void CellGrid::setCells(QImage cells) {
  const bool newSide = cells.width() != side();
  // The format the raster engine enlarges fastest; opaque as given.
  cells_ = std::move(cells).convertToFormat(QImage::Format_RGB32);
  if (!newSide) {
    surface_->update();
    return;
  }
  if (marker_ && (marker_->column >= side() || marker_->row >= side())) marker_.reset();
  fitsView_ = true;
  // Always resized: the same cell side no longer covers the new side.
  cellSide_ = 0;
  setCellSide(std::min(fittingCellSide(maximumViewportSize(), side()), largestCellSide), std::nullopt);
}

void CellGrid::setCell(icon::Cell cell, QRgb colour) {
  if (cell.column < 0 || cell.row < 0 || cell.column >= side() || cell.row >= side()) return;
  cells_.setPixel(cell.column, cell.row, colour);
  surface_->update(cellRectWithLines(cell));
}

int CellGrid::side() const { return cells_.width(); }

QWidget* CellGrid::surface() const { return surface_; }

void CellGrid::zoomIn(std::optional<icon::Cell> anchor) {
  fitsView_ = false;
  setCellSide(zoomedIn(cellSide_), anchor);
}

void CellGrid::zoomOut(std::optional<icon::Cell> anchor) {
  fitsView_ = false;
  setCellSide(zoomedOut(cellSide_), anchor);
}

void CellGrid::zoomToFit() {
  fitsView_ = true;
  setCellSide(std::min(fittingCellSide(maximumViewportSize(), side()), largestCellSide), std::nullopt);
}

void CellGrid::setMarker(std::optional<icon::Cell> cell) {
  if (cell == marker_) return;
  if (marker_) surface_->update(cellRectWithLines(*marker_));
  marker_ = cell;
  if (!marker_) return;
  surface_->update(cellRectWithLines(*marker_));
  scrollToMarker();
}

QRect CellGrid::cellRect(icon::Cell cell) const {
  const QRect withLines = cellRectWithLines(cell);
  return cellSide_ >= gridLinesFrom ? withLines.adjusted(1, 1, -1, -1)
                                    : QRect(withLines.topLeft(), QSize(cellSide_, cellSide_));
}

QRect CellGrid::cellRectWithLines(icon::Cell cell) const {
  return QRect(cell.column * cellSide_, cell.row * cellSide_, cellSide_ + 1, cellSide_ + 1);
}

void CellGrid::scrollToMarker() {
  // A cell's width of the neighbourhood shows around it.
  const QRect ring = cellRectWithLines(*marker_);
  const int margin = ring.width() / 2 + cellSide_;
  ensureVisible(ring.center().x(), ring.center().y(), margin, margin);
}

void CellGrid::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  if (fitsView_) setCellSide(std::min(fittingCellSide(maximumViewportSize(), side()), largestCellSide), std::nullopt);
}

void CellGrid::setCellSide(int cellSide, std::optional<icon::Cell> anchor) {
  if (cellSide == cellSide_) return;
  // The point to keep in its place in the viewport, in cells: the anchor's
  // centre, else the viewport's centre.
  QPoint inViewport;
  QPointF inCells;
  if (anchor && cellSide_ > 0) {
    inCells = QPointF(anchor->column + 0.5, anchor->row + 0.5);
    inViewport = surface_->pos() + (inCells * cellSide_).toPoint();
  } else {
    inViewport = viewport()->rect().center();
    inCells = cellSide_ > 0 ? QPointF(inViewport - surface_->pos()) / cellSide_ : QPointF();
  }
  cellSide_ = cellSide;
  const int extent = side() * cellSide_ + 1;
  // The scroll area lays out its scroll bars and centres the surface.
  surface_->resize(extent, extent);
  const QPoint onSurface = (inCells * cellSide_).toPoint();
  horizontalScrollBar()->setValue(onSurface.x() - inViewport.x());
  verticalScrollBar()->setValue(onSurface.y() - inViewport.y());
  // Zoomed around the cursor, or with no anchor, the cursor stays wholly in view.
  if (marker_ && (!anchor || *anchor == *marker_)) scrollToMarker();
  surface_->update();
}

}  // namespace toolkit
