#pragma once
// A checkable button that shows an image at its actual size, one image
// pixel to one pixel, with its text under it; the text is its accessible
// name. Changing a pixel repaints that pixel alone.

#include <QAbstractButton>
#include <QImage>

#include "icon/cells.h"

namespace toolkit {

class ThumbnailButton : public QAbstractButton {
  Q_OBJECT

 public:
  // `shown` is opaque: the image as it shows, over the checkerboard.
  ThumbnailButton(QWidget* parent, const QString& text, QImage shown);

  void setPixel(icon::Cell cell, QRgb colour);
  const QImage& shown() const { return shown_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage shown_;
};

}  // namespace toolkit
