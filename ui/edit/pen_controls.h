#pragma once
// The pen both edit windows set with "透明色" or "调色板" and its colour
// picker, which shows once "调色板" is chosen.

#include <QRadioButton>

#include "icon/editing.h"
#include "toolkit/controls.h"

namespace ui {

struct PenControls {
  QRadioButton* transparent;
  QRadioButton* palette;
  toolkit::ColourPicker* picker;

  icon::Paint pen() const;
  // Sets the controls to a picked paint.
  void take(icon::Paint paint) const;
  // Shows the picker when "调色板" is checked.
  void showPicker() const;
};

}  // namespace ui
