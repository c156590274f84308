#include "toolkit/thumbnail_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "toolkit/icon_image.h"

namespace toolkit {

namespace {

// Around the image and text, room for the focus frame.
constexpr int padding = 4;
// Between the image and its text.
constexpr int spacing = 2;

// The image's place: centred across, under the top padding.
QRect imageRect(const QWidget& button, QSize image) {
  return QRect(QPoint((button.width() - image.width()) / 2, padding), image);
}

}  // namespace

ThumbnailButton::ThumbnailButton(QWidget* parent, const QString& text, const icon::Image& image)
    : QAbstractButton(parent), image_(image) {
  setText(text);
  setAccessibleName(text);
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
}

const QImage& ThumbnailButton::shown() const {
  if (shown_.isNull()) shown_ = shownOverCheckerboard(image_);
  return shown_;
}

void ThumbnailButton::setPixel(icon::Cell cell, QRgb colour) {
  // Not made yet: it will be made from the image, this change included.
  if (!shown_.valid(cell.column, cell.row)) return;
  shown_.setPixel(cell.column, cell.row, colour);
  update(QRect(imageRect(*this, shown_.size()).topLeft() + QPoint(cell.column, cell.row), QSize(1, 1)));
}

QSize ThumbnailButton::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  return QSize(std::max(image_.side, metrics.horizontalAdvance(text())) + 2 * padding,
               image_.side + spacing + metrics.height() + 2 * padding);
}

void ThumbnailButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  if (isChecked()) painter.fillRect(rect(), colours.color(QPalette::Highlight));
  // One image pixel to one logical pixel: no blur from scaling.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRect image = imageRect(*this, shown().size());
  painter.drawImage(image, shown());
  painter.setPen(colours.color(isChecked() ? QPalette::HighlightedText : QPalette::ButtonText));
  painter.drawText(QRect(0, image.bottom() + 1 + spacing, width(), fontMetrics().height()), Qt::AlignCenter, text());
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(1, 1, -1, -1);
    focus.backgroundColor = colours.color(isChecked() ? QPalette::Highlight : QPalette::Button);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

}  // namespace toolkit
