#include "toolkit/startup.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>
#include <thread>

#include "readers/drawing.h"

namespace toolkit {
namespace {

std::jthread fontDatabase;

void whileDrawing(readers::WaitingStep step) {
  // Only the thread of the windows may process their events.
  if (qApp == nullptr || QThread::currentThread() != qApp->thread()) return;
  switch (step) {
    case readers::WaitingStep::begun: QApplication::setOverrideCursor(Qt::BusyCursor); break;
    case readers::WaitingStep::goesOn: break;
    case readers::WaitingStep::ended: QApplication::restoreOverrideCursor(); return;
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void keepPaintingWhileDrawing() { readers::setWaitingHook(whileDrawing); }

void startToolkit() {
  keepPaintingWhileDrawing();
  // Reading the system's font configuration is over a third of what the
  // first window costs, and what an empty window never does. A second core
  // does it while this one builds and shows the window, which waits for it
  // (Qt's font database is locked) only when it first lays out text. The
  // thread is joined before the application ends.
  fontDatabase = std::jthread([] { QFontDatabase::families(); });
  qAddPostRoutine([] {
    if (fontDatabase.joinable()) fontDatabase.join();
  });
  // The program's own texts are Chinese whatever the locale, so the buttons
  // and dialogs Qt draws must be too.
  auto* translator = new QTranslator(qApp);
  if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  // The layouts were drawn for a 12-pixel Chinese dialog font; wider Latin
  // fonts would clip captions such as "16×16,32×32".
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), font.family()});
  font.setPixelSize(12);
  QApplication::setFont(font);
  // Group boxes draw their frame through the middle of the caption, so the
  // controls laid out just below the caption sit inside the frame.
  qApp->setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px; padding: 0 2px; }"));
}

}  // namespace toolkit
