#pragma once
// A checkable button that shows an image of the icon at its actual size,
// one image pixel to one pixel, over the checkerboard, with its text under
// it; the text is its accessible name. Changing a pixel repaints that pixel
// alone.

#include <QAbstractButton>
#include <QImage>

#include "icon/cells.h"
#include "icon/image.h"

namespace toolkit {

class ThumbnailButton : public QAbstractButton {
  Q_OBJECT

 public:
  // The image is read where it lies, for as long as the button lives: its
  // look is made from it when first needed, so a button scrolled out of
  // sight costs nothing at opening.
  ThumbnailButton(QWidget* parent, const QString& text, const icon::Image& image);

  void setPixel(icon::Cell cell, QRgb colour);
  // The image as it shows: opaque, one pixel per image pixel.
  const QImage& shown() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const icon::Image& image_;
  mutable QImage shown_;
};

}  // namespace toolkit
