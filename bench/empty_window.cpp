// The floor of start-up and memory: a Qt Widgets program that shows one
// Chinese label and nothing else, linked against Qt alone. It ends as soon as
// its window has been exposed and painted, like quorvel_startup_probe, and
// prints its resident memory then ("idle_kib").

#include <QApplication>
#include <QLabel>

#include "bench/end_at_first_expose.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  bench::EndAtFirstExpose endAtFirstExpose;
  application.installEventFilter(&endAtFirstExpose);
  QLabel label(QStringLiteral("图标"));
  label.show();
  return QApplication::exec();
}
