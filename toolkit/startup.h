#pragma once

namespace toolkit {

// Called once the QApplication exists: puts Qt's own buttons and dialogs
// into Chinese, and has Qt's font database filled on another thread while
// the first window is built. Also keeps the windows painting while a
// picture is drawn by the drawing helper (keepPaintingWhileDrawing).
void startToolkit();

// While the program waits for the drawing helper (readers/drawing.h), the
// windows go on painting and show the busy cursor; what the user types or
// clicks meanwhile waits until the picture is drawn.
void keepPaintingWhileDrawing();

}  // namespace toolkit
