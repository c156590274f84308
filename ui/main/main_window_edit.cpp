// "编　　辑": runs the edit window of the format modally on a copy of the
// converted icon and takes back what "确定" kept.

#include "toolkit/icon_image.h"
#include "ui/edit/edit_window.h"
#include "ui/edit/sizes_edit_window.h"
#include "ui/main/main_window.h"

namespace ui {

void MainWindow::edit() {
  if (!document_.icon) {
    warn(QStringLiteral("还未进行转换！"));
    return;
  }
  // After converting, the format radio button may have been changed: the
  // edit window opens only on an icon of the format shown now.
  const std::optional<convert::Format> format = currentFormat();
  if (!format || !convert::fitsFormat(*document_.icon, *format)) {
    warn(QStringLiteral("图标格式已改变，请重新转换！"));
    return;
  }
  std::optional<icon::Icon> edited = runEditWindow(*format);
  if (!edited) return;
  document_.icon = std::move(*edited);
  for (auto [side, canvas] : {std::pair(16, 图标画板1), std::pair(32, 图标画板2)})
    if (const icon::Image* image = document_.icon->find(side))
      canvas->canvas().setDecodedBackgroundPicture({{}, toolkit::pictureOf(*image)});
}

std::optional<icon::Icon> MainWindow::runEditWindow(convert::Format format) {
  if (convert::takesPicturePerSize(format)) return SizesEditWindow(*document_.icon, format, dialogs_, this).run();
  return EditWindow(*document_.icon, format, dialogs_, this).run();
}

}  // namespace ui
