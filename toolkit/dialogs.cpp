#include "toolkit/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

#include "toolkit/colour.h"

namespace toolkit {

QStringList qtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
      if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");  // also names without a dot
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
  }
  return filters;
}

Answer QtDialogs::messageBox(const QString& text, MessageKind kind, const QString& title) {
  const bool warning = kind == MessageKind::warningOk;
  const bool yesNo = kind == MessageKind::informationYesNo;
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, title, text,
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  const int answer = box.exec();
  if (!yesNo) return Answer::ok;
  return answer == QMessageBox::Yes ? Answer::yes : Answer::no;
}

namespace {

// The paths chosen in Qt's file dialog; empty when it was cancelled.
QStringList runFileDialog(const FileRequest& request) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setWindowModality(Qt::ApplicationModal);
  const bool save = request.kind == FileDialogKind::save;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save                                            ? QFileDialog::AnyFile
                     : request.kind == FileDialogKind::openSeveral ? QFileDialog::ExistingFiles
                                                                   : QFileDialog::ExistingFile);
  dialog.setNameFilters(qtNameFilters(request.filter));
  // The list shows the descriptions as written: thirty patterns would not fit.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setDefaultSuffix(request.defaultExtension);
  if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

}  // namespace

std::optional<QString> QtDialogs::chooseFile(const FileRequest& request) {
  const QStringList chosen = runFileDialog(request);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.constFirst();
}

std::optional<QStringList> QtDialogs::chooseFiles(const FileRequest& request) {
  QStringList chosen = runFileDialog(request);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

std::optional<icon::Colour> QtDialogs::chooseColour(icon::Colour initial) {
  const QColor chosen = QColorDialog::getColor(QColor(toQRgb(initial)), QApplication::activeWindow());
  if (!chosen.isValid()) return std::nullopt;
  return fromQRgb(chosen.rgb());
}

std::optional<QString> FileDialog::run(Dialogs& dialogs) { return dialogs.chooseFile(request); }

std::optional<QStringList> FileDialog::runForSeveral(Dialogs& dialogs) { return dialogs.chooseFiles(request); }

QString picturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Qt names the folder even when the user has none; home is better than a
  // dialog that opens on a missing folder.
  if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures;
  return QDir::homePath();
}

}  // namespace toolkit
