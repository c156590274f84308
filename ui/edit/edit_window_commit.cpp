// "确定" accepts the dialog: run() hands the edited icon to the opener.
// "取消" asks before dropping the edits; Esc and the close box reject the
// dialog as Qt does, dropping them without asking.

#include "ui/edit/edit_window.h"

namespace ui {

bool userDropsEdits(toolkit::Dialogs& dialogs) {
  return dialogs.messageBox(QStringLiteral("真的放弃编辑成果？"), toolkit::MessageKind::informationYesNo,
                            QStringLiteral("信息")) == toolkit::Answer::yes;
}

void EditWindow::cancel() {
  if (userDropsEdits(dialogs_)) reject();
}

}  // namespace ui
