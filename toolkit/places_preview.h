#pragma once
// A table of small pictures, each drawn at its real pixel size (one picture
// pixel to one pixel of the screen, whatever the display scale) on a light
// and on a dark background, with a note under it: a heading over each
// column, a label before each row. The pictures are asked for when a cell is
// painted, and again only after the cell is marked stale, so a burst of
// changes costs one drawing per paint.

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <vector>

namespace toolkit {

struct PlacesCell {
  int pixels;    // the picture's side in device pixels
  QString note;  // under the picture; empty for none
};

enum class Backdrop { light, dark };

class PlacesPreview : public QWidget {
  Q_OBJECT

 public:
  // The picture of a cell: pixels × pixels, Format_ARGB32 (straight alpha).
  using Draw = std::function<QImage(std::size_t cell)>;

  // cells: row by row, one for each column in each row.
  PlacesPreview(QWidget* parent, QStringList columns, QStringList rows, std::vector<PlacesCell> cells, Draw draw);

  // The cell's picture is drawn anew when it is next painted.
  void markStale(std::size_t cell);

  // Where the cell's picture lies on a backdrop, in this widget's coordinates.
  QRectF pictureArea(std::size_t cell, Backdrop backdrop);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Layout {
    qreal ratio = 0;  // the device pixel ratio it was made for
    qreal labelWidth = 0;
    qreal headingHeight = 0;
    qreal noteHeight = 0;
    std::vector<qreal> columnX;
    std::vector<qreal> rowY;
    QSizeF size;
  };
  Layout layoutFor(qreal ratio) const;
  const Layout& layout();
  qreal boxSide(std::size_t cell, qreal ratio) const;
  QRectF boxArea(std::size_t cell, Backdrop backdrop);

  QStringList columns_;
  QStringList rows_;
  std::vector<PlacesCell> cells_;
  Draw draw_;
  std::vector<QImage> pictures_;
  std::vector<bool> stale_;
  Layout layout_;
};

}  // namespace toolkit
