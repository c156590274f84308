#pragma once
// "Windows预览": the icon being edited as Windows shows it, a row for each
// place and a column for each display scale (convert/where_shown.h), each
// cell the image Windows takes at its real pixel size on a light and a dark
// background, marked when it is scaled. It follows the painting: a changed
// image redraws the cells that show it before the next paint.

#include <QImage>
#include <QScrollArea>
#include <cstddef>
#include <optional>
#include <vector>

#include "convert/format.h"
#include "convert/where_shown.h"
#include "icon/image.h"

namespace toolkit {
class PlacesPreview;
}

namespace ui {

class WindowsPreview : public QScrollArea {
  Q_OBJECT

 public:
  // The icon is read where it lies: the window keeps it, and edits it in
  // place, for as long as the preview lives.
  WindowsPreview(QWidget* parent, const icon::Icon& icon, convert::Format format);

  void imageChanged(std::size_t index);

 private:
  // A cell of the table, row by row: its size and the image shown there.
  struct Cell {
    int pixels;
    std::optional<convert::ShownImage> shown;
  };

  QImage picture(const Cell& cell) const;

  const icon::Icon& icon_;
  std::vector<Cell> cells_;
  toolkit::PlacesPreview* places_;
};

}  // namespace ui
