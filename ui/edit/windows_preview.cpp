#include "ui/edit/windows_preview.h"

#include <cstring>

#include "convert/resample.h"
#include "toolkit/icon_image.h"
#include "toolkit/places_preview.h"

namespace ui {
namespace {

// "由32缩小" or "由48放大"; nothing for the image of that size.
QString scaledNote(int side, int pixels) {
  if (side == pixels) return {};
  return QStringLiteral("由%1%2").arg(side).arg(side > pixels ? QStringLiteral("缩小") : QStringLiteral("放大"));
}

}  // namespace

WindowsPreview::WindowsPreview(QWidget* parent, const icon::Icon& icon, convert::Format format)
    : QScrollArea(parent), icon_(icon) {
  setObjectName(QStringLiteral("Windows预览"));
  setAccessibleName(QStringLiteral("Windows预览"));

  const convert::ShownTable table = convert::whereShown(format);
  QStringList columns;
  for (int scale : table.scales) columns << QStringLiteral("%1%").arg(scale);
  QStringList rows;
  std::vector<toolkit::PlacesCell> shownCells;
  QStringList description;  // each cell's choice, for assistive technology
  for (const convert::ShownPlace& place : table.places) {
    const QString name = QString::fromStdString(place.name);
    rows << name;
    for (std::size_t column = 0; column < place.pixels.size(); ++column) {
      const int pixels = place.pixels[column];
      const Cell cell{pixels, convert::imageShownAt(icon_, pixels)};
      const QString note = cell.shown ? scaledNote(icon_.images[cell.shown->index].side, pixels) : QString();
      cells_.push_back(cell);
      shownCells.push_back({pixels, note});
      description << QStringLiteral("%1 %2: %3×%3").arg(name, columns[static_cast<qsizetype>(column)]).arg(pixels) +
                         (note.isEmpty() ? QString() : QStringLiteral("，") + note);
    }
  }

  places_ = new toolkit::PlacesPreview(this, columns, rows, std::move(shownCells),
                                       [this](std::size_t cell) { return picture(cells_[cell]); });
  places_->setAccessibleDescription(description.join(QLatin1Char('\n')));
  setWidget(places_);
  setWidgetResizable(true);
}

// The image resized as Windows shows it: by the conversion's area average,
// which weighs colours by alpha as straight-alpha pixels need.
QImage WindowsPreview::picture(const Cell& cell) const {
  QImage shown(cell.pixels, cell.pixels, QImage::Format_ARGB32);
  // Nothing to show, or an image no longer whole while the window changes it.
  if (!cell.shown || cell.shown->index >= icon_.images.size() || !icon::isValid(icon_.images[cell.shown->index])) {
    shown.fill(Qt::transparent);
    return shown;
  }
  const icon::Image& image = icon_.images[cell.shown->index];
  if (!cell.shown->scaled) return toolkit::qImageOf(image);
  const convert::Pixels resized = convert::areaAverage(toolkit::qImageOf(image), cell.pixels, cell.pixels);
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(cell.pixels);
  for (int y = 0; y < cell.pixels; ++y)
    std::memcpy(shown.scanLine(y), resized.argb.data() + static_cast<std::size_t>(y) * cell.pixels, rowBytes);
  return shown;
}

void WindowsPreview::imageChanged(std::size_t index) {
  for (std::size_t cell = 0; cell < cells_.size(); ++cell)
    if (cells_[cell].shown && cells_[cell].shown->index == index) places_->markStale(cell);
}

}  // namespace ui
