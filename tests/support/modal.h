#pragma once
// Drives a window that runs modally, from inside its event loop, and makes
// sure the call that opened it returns even when the window never shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace testing_support {

// How long the window may take to come up before the test stops waiting.
inline constexpr int modalWaitMs = 5000;

struct ModalRun {
  bool opened = false;         // the window came up and was driven
  bool closedByDrive = false;  // and the drive closed it
};

// A message box without an escape button ignores close(): dialogs are done.
inline void closeWindow(QWidget* window) {
  if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->done(QDialog::Rejected);
  else window->close();
}

// Ends whatever runs modally now, popup menus first, so its caller returns.
inline void closeModalWindows() {
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  if (QWidget* modal = QApplication::activeModalWidget()) closeWindow(modal);
}

// Calls open(), which may run a Window modally, a popup menu too. Once that
// window is the active popup or modal one, drive gets it; whatever the drive leaves open is closed
// afterwards. While open() still runs and no Window has come up within
// modalWaitMs, the test fails naming `what`, and the modal windows in the way
// are closed so open() returns. open() returning without a Window is no
// failure here: callers that wanted the window check `opened`.
template <typename Window>
ModalRun runModal(const char* what, const std::function<void()>& open, const std::function<void(Window&)>& drive) {
  ModalRun run;
  bool gaveUp = false;
  const QDeadlineTimer deadline(modalWaitMs);
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* window = qobject_cast<Window*>(QApplication::activePopupWidget());
    if (!window) window = qobject_cast<Window*>(QApplication::activeModalWidget());
    if (window && !run.opened) {
      run.opened = true;
      poll.stop();
      drive(*window);
      run.closedByDrive = !window->isVisible();
      if (window->isVisible()) closeWindow(window);
      return;
    }
    if (!deadline.hasExpired()) return;
    if (!gaveUp) ADD_FAILURE() << what << " did not open within " << modalWaitMs << " ms";
    gaveUp = true;
    closeModalWindows();
  });
  poll.start();
  open();
  return run;
}

}  // namespace testing_support
