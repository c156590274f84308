#pragma once

namespace toolkit {

// Called once the QApplication exists: puts Qt's own buttons and dialogs
// into Chinese.
void startToolkit();

}  // namespace toolkit
