#include "ui/edit/sizes_edit_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <algorithm>
#include <QVBoxLayout>
#include <utility>

#include "toolkit/icon_image.h"
#include "ui/edit/edit_window.h"
#include "ui/edit/pen_cursor.h"

namespace ui {
namespace {

// Opening, the window takes this much of a large screen, and at most nine
// tenths of a small one.
constexpr QSize openingSize(1100, 720);
constexpr int toolsWidth = 320;
constexpr int smallestGridSide = 160;
constexpr int smallestListWidth = 80;

std::vector<int> sidesOf(convert::Format format) {
  std::vector<int> sides;
  for (const convert::ImageLayout& layout : convert::imagesOf(format)) sides.push_back(layout.side);
  return sides;
}

QString sizeName(int side) { return QStringLiteral("%1×%1").arg(side); }

template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

}  // namespace

SizesEditWindow::SizesEditWindow(icon::Icon icon, convert::Format format, toolkit::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      editing_(std::move(icon), sidesOf(format), *this) {
  buildLayout(format);
  if (editing_.editedCount() > 0) selectSize(0);
  网格->setEnabled(editing_.editedCount() > 0);
  // The keys paint from the start, as in the classic window.
  网格->surface()->setFocus();
  const QSize available = screen()->availableGeometry().size();
  const QSize opening = openingSize.boundedTo(QSize(available.width() * 9 / 10, available.height() * 9 / 10));
  resize(opening);
  // On a small screen the sizes and the tools give way to the grid; the
  // widest sizes then scroll.
  const int wholeList = 尺寸列表->widget()->sizeHint().width() + 尺寸列表->verticalScrollBar()->sizeHint().width() +
                        2 * 尺寸列表->frameWidth();
  const int listWidth = std::min(wholeList, opening.width() / 4);
  const int toolsColumn = std::min(toolsWidth, opening.width() / 3);
  分栏->setSizes({listWidth, opening.width() - listWidth - toolsColumn, toolsColumn});
  toolkit::centreOnScreen(this);
}

std::optional<icon::Icon> SizesEditWindow::run() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  return editing_.icon();
}

void SizesEditWindow::buildLayout(convert::Format format) {
  setWindowTitle(QStringLiteral("图标编辑"));
  setSizeGripEnabled(true);

  网格 = new toolkit::CellGrid(this, QStringLiteral("网格"), QStringLiteral("图标网格"));
  网格->surface()->setCursor(penNibCursor());
  网格->surface()->setToolTip(
      QStringLiteral("左键：绘制　Shift+左键：直线　右键：取色　Ctrl+滚轮：缩放　Ctrl+Z：撤销　Ctrl+Y：重做"));
  网格->surface()->installEventFilter(this);
  网格->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  网格->setMinimumSize(smallestGridSide, smallestGridSide);

  Windows预览 = new WindowsPreview(this, editing_.icon(), format);

  auto* right = new QVBoxLayout;
  right->addWidget(buildTools());
  right->addWidget(Windows预览, 1);
  auto* buttons = new QHBoxLayout;
  按钮1 = named(new QPushButton(QStringLiteral("确定"), this), "按钮1");
  按钮2 = named(new QPushButton(QStringLiteral("取消"), this), "按钮2");
  buttons->addStretch(1);
  buttons->addWidget(按钮1);
  buttons->addWidget(按钮2);
  right->addLayout(buttons);
  auto* rightColumn = new QWidget(this);
  rightColumn->setLayout(right);
  right->setContentsMargins(0, 0, 0, 0);

  // The user can move the columns' borders; the grid takes what the window gains.
  分栏 = named(new QSplitter(Qt::Horizontal, this), "分栏");
  分栏->setChildrenCollapsible(false);
  分栏->addWidget(buildSizeList());
  分栏->addWidget(网格);
  分栏->addWidget(rightColumn);
  分栏->setStretchFactor(1, 1);
  (new QHBoxLayout(this))->addWidget(分栏);

  // Tab walks the sizes smallest first, then reaches the grid.
  for (std::size_t i = 1; i < 尺寸按钮.size(); ++i) setTabOrder(尺寸按钮[i - 1], 尺寸按钮[i]);
  if (!尺寸按钮.empty()) setTabOrder(尺寸按钮.back(), 网格->surface());

  // Enter is "确定" wherever the focus is.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  按钮1->setDefault(true);

  // Window shortcuts: they work whichever control has the focus.
  const auto shortcut = [this](std::initializer_list<QKeySequence> keys, auto act) {
    auto* action = new QAction(this);
    action->setShortcuts(QList<QKeySequence>(keys));
    addAction(action);
    connect(action, &QAction::triggered, this, act);
    return action;
  };
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { editing_.undo(); });
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
           [this] { editing_.redo(); });
  // Held down, F would switch the box on and off.
  shortcut({QKeySequence(Qt::Key_F)}, [this] { 复选框1->toggle(); })->setAutoRepeat(false);
  const auto zoomIn = [this] { 网格->zoomIn(editing_.cursor()); };
  const auto zoomOut = [this] { 网格->zoomOut(editing_.cursor()); };
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal)},
           zoomIn);
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, zoomOut);
  shortcut({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { 网格->zoomToFit(); });
  connect(放大按钮, &QPushButton::clicked, this, zoomIn);
  connect(缩小按钮, &QPushButton::clicked, this, zoomOut);
  connect(适合按钮, &QPushButton::clicked, 网格, &toolkit::CellGrid::zoomToFit);

  connect(网格, &toolkit::CellGrid::pressed, this,
          [this](icon::Cell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
            editing_.press(cell, button, modifiers);
          });
  connect(网格, &toolkit::CellGrid::moved, this,
          [this](std::optional<icon::Cell> cell, Qt::MouseButtons buttons) { editing_.move(cell, buttons); });
  connect(网格, &toolkit::CellGrid::released, this, [this](Qt::MouseButton button) { editing_.release(button); });
  connect(单选框2, &QRadioButton::clicked, this, [this] { penControls().showPicker(); });
  connect(按钮1, &QPushButton::clicked, this, &QDialog::accept);
  connect(按钮2, &QPushButton::clicked, this, &SizesEditWindow::cancel);
}

QWidget* SizesEditWindow::buildSizeList() {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  for (std::size_t edited = 0; edited < editing_.editedCount(); ++edited) {
    const icon::Image& image = editing_.image(edited);
    auto* button = new toolkit::ThumbnailButton(list, sizeName(image.side), image);
    button->setObjectName(QStringLiteral("尺寸按钮%1").arg(image.side));
    column->addWidget(button, 0, Qt::AlignLeft);
    connect(button, &QAbstractButton::clicked, this, [this, edited] { selectSize(edited); });
    尺寸按钮.push_back(button);
  }
  column->addStretch(1);

  尺寸列表 = named(new QScrollArea(this), "尺寸列表");
  尺寸列表->setAccessibleName(QStringLiteral("尺寸"));
  // Tab goes from size to size, not to the frame around them.
  尺寸列表->setFocusPolicy(Qt::NoFocus);
  尺寸列表->setWidget(list);
  尺寸列表->setMinimumWidth(std::min(list->sizeHint().width(), smallestListWidth));
  return 尺寸列表;
}

QWidget* SizesEditWindow::buildTools() {
  auto* tools = new QWidget(this);
  auto* rows = new QVBoxLayout(tools);
  rows->setContentsMargins(0, 0, 0, 0);

  分组框1 = named(new QGroupBox(QStringLiteral("画笔颜色"), tools), "分组框1");
  auto* pens = new QHBoxLayout(分组框1);
  单选框1 = named(new QRadioButton(QStringLiteral("透明色"), 分组框1), "单选框1");
  单选框2 = named(new QRadioButton(QStringLiteral("调色板"), 分组框1), "单选框2");
  单选框1->setChecked(true);
  颜色选择器1 = new toolkit::ColourPicker(分组框1, QStringLiteral("颜色选择器1"), {0, 0, 90, 24}, dialogs_);
  颜色选择器1->setColour(icon::rgb(255, 255, 255));
  颜色选择器1->setMinimumSize(90, 24);
  // Hidden until "调色板" is chosen, keeping its place so nothing moves.
  QSizePolicy keepsPlace = 颜色选择器1->sizePolicy();
  keepsPlace.setRetainSizeWhenHidden(true);
  颜色选择器1->setSizePolicy(keepsPlace);
  颜色选择器1->hide();
  pens->addWidget(单选框1);
  pens->addWidget(单选框2);
  pens->addWidget(颜色选择器1);
  rows->addWidget(分组框1);

  auto* options = new QHBoxLayout;
  复选框1 = named(new QCheckBox(QStringLiteral("填充"), tools), "复选框1");
  放大按钮 = named(new QPushButton(QStringLiteral("放大"), tools), "放大按钮");
  缩小按钮 = named(new QPushButton(QStringLiteral("缩小"), tools), "缩小按钮");
  适合按钮 = named(new QPushButton(QStringLiteral("适合窗口"), tools), "适合按钮");
  放大按钮->setToolTip(QStringLiteral("Ctrl+="));
  缩小按钮->setToolTip(QStringLiteral("Ctrl+-"));
  适合按钮->setToolTip(QStringLiteral("Ctrl+0"));
  options->addWidget(复选框1);
  options->addStretch(1);
  options->addWidget(放大按钮);
  options->addWidget(缩小按钮);
  options->addWidget(适合按钮);
  rows->addLayout(options);
  return tools;
}

void SizesEditWindow::selectSize(std::size_t edited) {
  editing_.select(edited);
  // Checked one at a time by hand: the buttons of an exclusive group leave
  // the tab order but for the checked one.
  for (std::size_t i = 0; i < 尺寸按钮.size(); ++i) 尺寸按钮[i]->setChecked(i == edited);
  // The size's button already shows the image as the grid does, edits included.
  网格->setCells(尺寸按钮[edited]->shown());
  showCursor(editing_.cursor());
}

void SizesEditWindow::showCell(std::size_t edited, icon::Cell cell) {
  const QRgb shown = toolkit::shownPixel(icon::pixelAt(editing_.image(edited), cell), cell);
  尺寸按钮[edited]->setPixel(cell, shown);
  if (edited == editing_.shown()) 网格->setCell(cell, shown);
  Windows预览->imageChanged(editing_.indexOf(edited));
}

void SizesEditWindow::showCursor(icon::Cell cell) {
  if (网格->surface()->hasFocus()) 网格->setMarker(cell);
}

void SizesEditWindow::hideCursor() { 网格->setMarker(std::nullopt); }

PenControls SizesEditWindow::penControls() const { return {单选框1, 单选框2, 颜色选择器1}; }

icon::Paint SizesEditWindow::pen() const { return penControls().pen(); }

bool SizesEditWindow::filling() const { return 复选框1->isChecked(); }

void SizesEditWindow::takePen(icon::Paint paint) { penControls().take(paint); }

bool SizesEditWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == 网格->surface() && editing_.gridEvent(*event)) return true;
  return QDialog::eventFilter(watched, event);
}

void SizesEditWindow::cancel() {
  if (userDropsEdits(dialogs_)) reject();
}

}  // namespace ui
