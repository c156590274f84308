#pragma once

namespace toolkit {

// Called once the QApplication exists: puts Qt's own buttons and dialogs
// into Chinese, and has Qt's font database filled on another thread while
// the first window is built.
void startToolkit();

}  // namespace toolkit
