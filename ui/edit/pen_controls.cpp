#include "ui/edit/pen_controls.h"

namespace ui {

icon::Paint PenControls::pen() const {
  if (transparent->isChecked()) return {.transparent = true};
  return {.transparent = false, .colour = picker->colour()};
}

void PenControls::take(icon::Paint paint) const {
  if (paint.transparent) {
    transparent->setChecked(true);
    return;
  }
  palette->setChecked(true);
  showPicker();
  picker->setColour(paint.colour);
}

void PenControls::showPicker() const {
  if (palette->isChecked()) picker->show();
}

}  // namespace ui
