#include "toolkit/canvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "toolkit/checkerboard.h"
#include "toolkit/colour.h"

namespace toolkit {

QColor defaultColour() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QGuiApplication::palette().color(QPalette::Window);
  return QColor(0xEF, 0xEF, 0xEF);
}

namespace {

// An icon's transparent pixels on the checkerboard.
QImage onCheckerboard(const QImage& image) {
  QImage flat(image.size(), QImage::Format_RGB32);
  for (int y = 0; y < flat.height(); ++y)
    for (int x = 0; x < flat.width(); ++x) flat.setPixel(x, y, toQRgb(checkerboardAt(x, y)));
  QPainter painter(&flat);
  painter.drawImage(0, 0, image);
  return flat;
}

// The picture as a background shows it: an icon's transparent pixels on the
// checkerboard, other pictures over the background colour.
QImage flattened(const Picture& picture, const QColor& underneath) {
  if (!picture.hasTransparency) return picture.image;
  if (picture.isIcon) return onCheckerboard(picture.image);
  QImage flat(picture.size(), QImage::Format_RGB32);
  flat.fill(underneath);
  QPainter painter(&flat);
  painter.drawImage(0, 0, picture.image);
  return flat;
}

}  // namespace

Canvas::Canvas(QSize drawingArea, bool keepsDrawing) : area_(drawingArea), keepsDrawing_(keepsDrawing) { rebuild(); }

void Canvas::setBackgroundColour(Colour colour) {
  backgroundColour_ = colour;
  rebuild();
}

void Canvas::setBackgroundPicture(Bytes bytes) {
  setDecodedBackgroundPicture(decodePictureBytes(std::move(bytes)).value_or(PictureBytes()));
}

void Canvas::setDecodedBackgroundPicture(PictureBytes picture) {
  picture_ = std::move(picture);
  rebuild();
}

void Canvas::setPictureMode(PictureMode mode) {
  pictureMode_ = mode;
  rebuild();
}

QImage Canvas::renderBackground() {
  QImage background(area_, QImage::Format_RGB32);
  const QColor colour = paintColour(backgroundColour_);
  background.fill(colour);
  if (!picture_.picture) return background;
  const QImage flat = flattened(*picture_.picture, colour);
  QPainter painter(&background);
  switch (pictureMode_) {
    case PictureMode::topLeft:
      painter.drawImage(0, 0, flat);
      break;
    case PictureMode::tiled:
      for (int y = 0; y < area_.height(); y += flat.height())
        for (int x = 0; x < area_.width(); x += flat.width()) painter.drawImage(x, y, flat);
      break;
    case PictureMode::centredFit: {
      const QSize shown = flat.width() > area_.width() || flat.height() > area_.height()
                              ? flat.size().scaled(area_, Qt::KeepAspectRatio).expandedTo(QSize(1, 1))
                              : flat.size();
      painter.drawImage((area_.width() - shown.width()) / 2, (area_.height() - shown.height()) / 2,
                        smoothlyScaled(flat, shown));
      break;
    }
  }
  return background;
}

void Canvas::rebuild() {
  background_ = renderBackground();
  image_ = background_;
  notify(image_.rect());
}

void Canvas::repaint() {
  if (keepsDrawing_) return;
  image_ = background_;
}

void Canvas::clear() {
  image_ = background_;
  notify(image_.rect());
}

void Canvas::drawRectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const QRect area = QRect(x1, y1, x2 - x1, y2 - y1).intersected(image_.rect());
  if (area.isEmpty()) return;
  const QRgb brush = toQRgb(brushColour_);
  const QRgb pen = toQRgb(penColour_);
  const bool dotted = penStyle_ == PenStyle::dotted;
  const int right = x2 - 1;
  const int bottom = y2 - 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    const bool edgeRow = y == y1 || y == bottom;
    for (int x = area.left(); x <= area.right(); ++x) {
      if (edgeRow || x == x1 || x == right) {
        // A dot every other pixel, counted from the rectangle's own corner;
        // the gaps leave what lies underneath.
        const int along = edgeRow ? x - x1 : y - y1;
        if (!dotted || along % 2 == 0) line[x] = pen;
      } else if (brushStyle_ == BrushStyle::solid) {
        line[x] = brush;
      } else if (brushStyle_ == BrushStyle::checkerboard) {
        line[x] = toQRgb(checkerboardAt(x, y));
      }
    }
  }
  notify(area);
}

void Canvas::setPixel(int x, int y, Colour colour) {
  if (!image_.rect().contains(x, y)) return;
  image_.setPixel(x, y, toQRgb(colour));
  notify(QRect(x, y, 1, 1));
}

void Canvas::drawPicture(const Picture& picture, int x, int y) {
  drawPicture(picture, x, y, picture.size().width(), picture.size().height());
}

void Canvas::drawPicture(const Picture& picture, int x, int y, int width, int height) {
  if (picture.image.isNull() || width <= 0 || height <= 0) return;
  QPainter painter(&image_);
  const QImage drawn = picture.drawnAt(QSize(width, height));
  painter.drawImage(x, y, picture.isIcon ? onCheckerboard(drawn) : drawn);
  notify(QRect(x, y, width, height).intersected(image_.rect()));
}

void Canvas::notify(const QRect& rect) {
  if (changed && !rect.isEmpty()) changed(rect);
}

}  // namespace toolkit
