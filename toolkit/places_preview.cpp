#include "toolkit/places_preview.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace toolkit {
namespace {

// In logical pixels.
constexpr qreal margin = 6;
constexpr qreal gap = 8;
constexpr qreal padding = 4;  // of a backdrop around its picture
// Like a light and a dark taskbar.
constexpr QRgb lightBackdrop = qRgb(0xf3, 0xf3, 0xf3);
constexpr QRgb darkBackdrop = qRgb(0x20, 0x20, 0x20);

// The nearest position on a device pixel's edge, so a picture put there is
// copied pixel for pixel.
qreal onDevicePixel(qreal position, qreal ratio) { return std::round(position * ratio) / ratio; }

}  // namespace

PlacesPreview::PlacesPreview(QWidget* parent, QStringList columns, QStringList rows, std::vector<PlacesCell> cells,
                             Draw draw)
    : QWidget(parent),
      columns_(std::move(columns)),
      rows_(std::move(rows)),
      cells_(std::move(cells)),
      draw_(std::move(draw)),
      pictures_(cells_.size()),
      stale_(cells_.size(), true) {
  Q_ASSERT(cells_.size() == static_cast<std::size_t>(columns_.size()) * rows_.size());
}

void PlacesPreview::markStale(std::size_t cell) {
  if (cell >= cells_.size()) return;
  stale_[cell] = true;
  update(boxArea(cell, Backdrop::light).united(boxArea(cell, Backdrop::dark)).toAlignedRect());
}

qreal PlacesPreview::boxSide(std::size_t cell, qreal ratio) const {
  return (cells_[cell].pixels + 2 * std::round(padding * ratio)) / ratio;
}

PlacesPreview::Layout PlacesPreview::layoutFor(qreal ratio) const {
  const QFontMetricsF metrics(font());
  const std::size_t columnCount = static_cast<std::size_t>(columns_.size());
  Layout made;
  made.ratio = ratio;
  for (const QString& row : rows_) made.labelWidth = std::max(made.labelWidth, metrics.horizontalAdvance(row));
  made.headingHeight = metrics.height() + gap / 2;
  made.noteHeight = metrics.height();

  qreal x = margin + made.labelWidth + gap;
  for (std::size_t column = 0; column < columnCount; ++column) {
    qreal width = metrics.horizontalAdvance(columns_[static_cast<qsizetype>(column)]);
    for (std::size_t cell = column; cell < cells_.size(); cell += columnCount)
      width = std::max({width, boxSide(cell, ratio), metrics.horizontalAdvance(cells_[cell].note)});
    made.columnX.push_back(onDevicePixel(x, ratio));
    x += width + gap;
  }
  qreal y = margin + made.headingHeight;
  for (std::size_t row = 0; row * columnCount < cells_.size(); ++row) {
    qreal height = metrics.height();
    for (std::size_t cell = row * columnCount; cell < (row + 1) * columnCount; ++cell)
      height = std::max(height, 2 * boxSide(cell, ratio) + made.noteHeight);
    made.rowY.push_back(onDevicePixel(y, ratio));
    y += height + gap;
  }
  made.size = QSizeF(x - gap + margin, y - gap + margin);
  return made;
}

const PlacesPreview::Layout& PlacesPreview::layout() {
  const qreal ratio = devicePixelRatioF();
  if (layout_.ratio != ratio) {
    const bool resized = layout_.ratio != 0;
    layout_ = layoutFor(ratio);
    std::fill(stale_.begin(), stale_.end(), true);
    if (resized) updateGeometry();
  }
  return layout_;
}

QRectF PlacesPreview::boxArea(std::size_t cell, Backdrop backdrop) {
  const Layout& at = layout();
  const std::size_t columnCount = static_cast<std::size_t>(columns_.size());
  const qreal side = boxSide(cell, at.ratio);
  const qreal top = at.rowY[cell / columnCount] + (backdrop == Backdrop::dark ? side : 0);
  return {at.columnX[cell % columnCount], top, side, side};
}

QRectF PlacesPreview::pictureArea(std::size_t cell, Backdrop backdrop) {
  const qreal ratio = layout().ratio;
  const qreal inset = std::round(padding * ratio) / ratio;
  const qreal side = cells_[cell].pixels / ratio;
  return {boxArea(cell, backdrop).topLeft() + QPointF(inset, inset), QSizeF(side, side)};
}

QSize PlacesPreview::sizeHint() const {
  const qreal ratio = devicePixelRatioF();
  return (layout_.ratio == ratio ? layout_ : layoutFor(ratio)).size.toSize() + QSize(1, 1);
}

QSize PlacesPreview::minimumSizeHint() const { return sizeHint(); }

void PlacesPreview::paintEvent(QPaintEvent* event) {
  const Layout& at = layout();
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const qreal unbounded = 1e6;
  for (qsizetype column = 0; column < columns_.size(); ++column)
    painter.drawText(QRectF(at.columnX[static_cast<std::size_t>(column)], margin, unbounded, at.headingHeight),
                     Qt::AlignLeft | Qt::AlignTop, columns_[column]);
  for (qsizetype row = 0; row < rows_.size(); ++row)
    painter.drawText(QRectF(margin, at.rowY[static_cast<std::size_t>(row)], at.labelWidth, at.noteHeight),
                     Qt::AlignLeft | Qt::AlignTop, rows_[row]);

  for (std::size_t cell = 0; cell < cells_.size(); ++cell) {
    const QRectF light = boxArea(cell, Backdrop::light);
    const QRectF dark = boxArea(cell, Backdrop::dark);
    const QRectF note(dark.left(), dark.bottom(), unbounded, at.noteHeight);
    if (!event->rect().intersects(light.united(dark).united(note).toAlignedRect())) continue;
    if (stale_[cell]) {
      pictures_[cell] = draw_(cell);
      pictures_[cell].setDevicePixelRatio(at.ratio);
      stale_[cell] = false;
    }
    painter.fillRect(light, QColor(lightBackdrop));
    painter.fillRect(dark, QColor(darkBackdrop));
    painter.drawImage(pictureArea(cell, Backdrop::light).topLeft(), pictures_[cell]);
    painter.drawImage(pictureArea(cell, Backdrop::dark).topLeft(), pictures_[cell]);
    if (!cells_[cell].note.isEmpty()) painter.drawText(note, Qt::AlignLeft | Qt::AlignTop, cells_[cell].note);
  }
}

}  // namespace toolkit
