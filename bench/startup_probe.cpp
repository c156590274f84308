// Starts like the program and ends as soon as its window has been exposed
// and painted, so the runner can time start-up and read memory from outside.
//
//   quorvel_startup_probe main                 the main window, as app/main.cpp opens it
//   quorvel_startup_probe window <picture> 32|multi
//       the same, then "选择图片" given <picture> and "转　　换" in that
//       format (the single 32x32 icon or the multi-size one), through the
//       window's own buttons: the peak memory of a picture through the window.
//
// The floor it is compared with is quorvel_empty_window, a program of its own
// that links Qt alone.

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cstring>

#include "bench/end_at_first_expose.h"
#include "toolkit/dialogs.h"
#include "toolkit/startup.h"
#include "ui/main/main_window.h"

namespace {

// The file dialog answers with the picture; nothing else is asked.
class PictureDialogs final : public toolkit::Dialogs {
 public:
  explicit PictureDialogs(QString picture) : picture_(std::move(picture)) {}
  toolkit::Answer messageBox(const QString& text, toolkit::MessageKind, const QString&) override {
    std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
    failed = true;
    return toolkit::Answer::ok;
  }
  std::optional<QString> chooseFile(const toolkit::FileRequest&) override { return picture_; }
  std::optional<QStringList> chooseFiles(const toolkit::FileRequest&) override { return QStringList{picture_}; }
  std::optional<icon::Colour> chooseColour(icon::Colour) override { return std::nullopt; }
  bool failed = false;

 private:
  QString picture_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool mainWindow = argc == 2 && std::strcmp(argv[1], "main") == 0;
  const bool picture = argc == 4 && std::strcmp(argv[1], "window") == 0 &&
                       (std::strcmp(argv[3], "32") == 0 || std::strcmp(argv[3], "multi") == 0);
  if (!mainWindow && !picture) {
    std::fprintf(stderr, "usage: %s main | window <picture> 32|multi\n", argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  toolkit::startToolkit();
  PictureDialogs dialogs(picture ? QString::fromLocal8Bit(argv[2]) : QString());
  ui::MainWindow window(dialogs, [](int code) { QCoreApplication::exit(code); });
  if (picture) {
    (std::strcmp(argv[3], "multi") == 0 ? window.单选框4 : window.单选框2)->click();
    window.选择图片->click();
    window.转换->click();
    if (dialogs.failed) return 1;
  }
  bench::EndAtFirstExpose endAtFirstExpose;
  application.installEventFilter(&endAtFirstExpose);
  window.open();
  return QApplication::exec();
}
