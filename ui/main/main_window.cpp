// The main window's layout, creation and keyboard handling.

#include "ui/main/main_window.h"

#include <QAction>
#include <QKeyEvent>

#include "toolkit/controls.h"

namespace ui {
namespace {

// Grown by a row for each format added below the first three.
constexpr QSize clientSize(334, 280);

using toolkit::placed;

QPushButton* button(QWidget* parent, const char* name, QRect geometry, const QString& text) {
  auto* b = placed(new QPushButton(text, parent), name, geometry);
  b->setAutoDefault(false);
  return b;
}

QLabel* label(QWidget* parent, const char* name, QRect geometry, const QString& text) {
  auto* l = placed(new QLabel(text, parent), name, geometry);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  l->hide();
  return l;
}

toolkit::CanvasWidget* canvas(QWidget* parent, const char* name, QRect geometry, bool keepsDrawing) {
  auto* c = new toolkit::CanvasWidget(parent, QString::fromUtf8(name), geometry, toolkit::Border::none, keepsDrawing);
  c->canvas().setPictureMode(toolkit::PictureMode::centredFit);
  c->canvas().setPen(toolkit::PenStyle::solid, 0);
  c->canvas().setBrush(toolkit::BrushStyle::solid, 0x00FFFFFF);
  return c;
}

}  // namespace

MainWindow::MainWindow(toolkit::Dialogs& dialogs, std::function<void(int)> exitProgram)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      exitProgram_(std::move(exitProgram)) {
  buildLayout();
}

void MainWindow::buildLayout() {
  toolkit::makeFixedWindow(this, QStringLiteral("Quorvel - Dalvern"), clientSize);
  setAcceptDrops(true);

  选择图片 = button(this, "选择图片", {258, 24, 66, 24}, QStringLiteral("选择图片"));
  转换 = button(this, "转换", {258, 53, 66, 24}, QStringLiteral("转　　换"));
  编辑 = button(this, "编辑", {258, 82, 66, 24}, QStringLiteral("编　　辑"));
  保存 = button(this, "保存", {258, 111, 66, 24}, QStringLiteral("保存图标"));
  清除 = button(this, "清除", {258, 140, 66, 24}, QStringLiteral("清    除"));
  退出 = button(this, "退出", {258, 186, 66, 24}, QStringLiteral("退　　出"));

  分组框2 = placed(new QGroupBox(QStringLiteral("图像文件预览"), this), "分组框2", {6, 18, 114, 198});
  位图画板1 = canvas(分组框2, "位图画板1", {15, 18, 84, 84}, false);
  位图画板2 = canvas(分组框2, "位图画板2", {15, 105, 84, 84}, false);

  分组框3 = placed(new QGroupBox(QStringLiteral("图标效果"), this), "分组框3", {132, 18, 114, 102});
  图标画板1 = canvas(分组框3, "图标画板1", {12, 30, 16, 16}, true);
  标签1 = label(分组框3, "标签1", {60, 31, 42, 18}, QStringLiteral("16×16"));
  图标画板2 = canvas(分组框3, "图标画板2", {12, 60, 32, 32}, true);
  标签2 = label(分组框3, "标签2", {60, 69, 42, 18}, QStringLiteral("32×32"));

  // Grown by a row for each of the fourth and fifth formats.
  分组框1 = placed(new QGroupBox(QStringLiteral("图标格式"), this), "分组框1", {132, 132, 114, 120});
  单选框1 = placed(new QRadioButton(QStringLiteral("单16×16"), 分组框1), "单选框1", {6, 21, 84, 18});
  单选框2 = placed(new QRadioButton(QStringLiteral("单32×32"), 分组框1), "单选框2", {6, 39, 84, 18});
  单选框3 = placed(new QRadioButton(QStringLiteral("16×16,32×32"), 分组框1), "单选框3", {6, 57, 102, 18});
  单选框4 = placed(new QRadioButton(QStringLiteral("多尺寸(16~256)"), 分组框1), "单选框4", {6, 75, 102, 18});
  // Its caption is wider than the group leaves room for: narrowed to fit up
  // to the frame, as the group cannot grow without moving the buttons.
  单选框5 = placed(new QRadioButton(QStringLiteral("网站图标(16,32,48)"), 分组框1), "单选框5", {6, 93, 107, 18});
  QFont narrowed = 单选框5->font();
  narrowed.setStretch(85);
  单选框5->setFont(narrowed);
  for (QRadioButton* format : {单选框1, 单选框2, 单选框3, 单选框4, 单选框5}) {
    format->setAccessibleName(format->text());
    connect(format, &QRadioButton::toggled, this, &MainWindow::showPictureCount);
  }
  // Below the formats, in the room the window grew by.
  保持比例 = placed(new QCheckBox(QStringLiteral("保持比例"), this), "保持比例", {138, 256, 108, 18});
  // Under the previews, in the room the formats left in that column.
  图片数 = placed(new QLabel(this), "图片数", {6, 222, 114, 18});
  图片数->setAlignment(Qt::AlignCenter);
  图片数->hide();

  通用对话框1.request.filter = QStringLiteral("图像文件|*.bmp;*.jpg;*.gif;*.tif;*.pcx;*.ico;*.cur;*.png");

  connect(选择图片, &QPushButton::clicked, this, &MainWindow::choosePicture);
  connect(转换, &QPushButton::clicked, this, &MainWindow::convert);
  connect(编辑, &QPushButton::clicked, this, &MainWindow::edit);
  connect(保存, &QPushButton::clicked, this, &MainWindow::save);
  connect(清除, &QPushButton::clicked, this, &MainWindow::clear);
  connect(退出, &QPushButton::clicked, this, &MainWindow::exit);

  // Window shortcuts: they work whichever control has the focus.
  auto* openKey = new QAction(this);
  openKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  auto* saveKey = new QAction(this);
  saveKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  addActions({openKey, saveKey});
  connect(openKey, &QAction::triggered, this, &MainWindow::choosePicture);
  connect(saveKey, &QAction::triggered, this, &MainWindow::save);
}

void MainWindow::open() {
  toolkit::centreOnScreen(this);
  show();
}

std::optional<convert::Format> MainWindow::currentFormat() const {
  if (单选框1->isChecked()) return convert::Format::single16;
  if (单选框2->isChecked()) return convert::Format::single32;
  if (单选框3->isChecked()) return convert::Format::both;
  if (单选框4->isChecked()) return convert::Format::multiSize;
  if (单选框5->isChecked()) return convert::Format::favicon;
  return std::nullopt;
}

void MainWindow::warn(const QString& text) {
  dialogs_.messageBox(text, toolkit::MessageKind::warningOk, QStringLiteral("警告"));
}

bool MainWindow::requireFormat() {
  if (currentFormat()) return true;
  warn(QStringLiteral("请先设置图标格式!"));
  return false;
}

void MainWindow::exit() { exitProgram_(0); }

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    paste();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace ui
