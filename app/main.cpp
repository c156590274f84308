// Start-up and end of the program.

#include <QApplication>
#include <QIcon>

#include "toolkit/dialogs.h"
#include "toolkit/startup.h"
#include "ui/main/main_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quorvel.png")));
  toolkit::startToolkit();
  toolkit::QtDialogs dialogs;
  ui::MainWindow window(dialogs, [](int code) { QCoreApplication::exit(code); });
  window.open();
  return QApplication::exec();
}
