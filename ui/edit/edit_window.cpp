// The classic edit window: its layout, the images it edits, the grid
// drawing, the switching between the 16x16 and the 32x32 grid, and the
// grid's mouse and keys handed to the editing.

#include "ui/edit/edit_window.h"

#include <QAction>
#include <algorithm>
#include <span>
#include <utility>

#include "toolkit/checkerboard.h"
#include "ui/edit/pen_cursor.h"

namespace ui {
namespace {

using toolkit::placed;

constexpr QSize clientSize(403, 273);
// The grid's drawing area is a square of this side: the 16 image in cells of
// 16 pixels, the 32 image in cells of 8.
constexpr int gridSide = 256;

constexpr icon::Colour gridBackground = icon::rgb(80, 84, 167);
constexpr icon::Colour gridLines = icon::rgb(128, 160, 128);
constexpr icon::Colour black = icon::rgb(0, 0, 0);
constexpr icon::Colour white = icon::rgb(255, 255, 255);
constexpr icon::Colour highlightBackground = icon::rgb(0, 0, 255);

toolkit::CanvasWidget* preview(QWidget* parent, const char* name, QRect geometry, toolkit::BrushStyle brush) {
  auto* canvas =
      new toolkit::CanvasWidget(parent, QString::fromUtf8(name), geometry, toolkit::Border::raisedFrame, true);
  canvas->canvas().setPen(toolkit::PenStyle::solid, black);
  canvas->canvas().setBrush(brush, white);
  canvas->canvas().setPictureMode(toolkit::PictureMode::tiled);
  return canvas;
}

toolkit::ColourLabel* sizeLabel(QWidget* parent, const char* name, QRect geometry, const QString& text) {
  auto* label = new toolkit::ColourLabel(parent, QString::fromUtf8(name), geometry, text);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  // Two lines of the 12-pixel dialog font are 30 pixels high and the label
  // 24: at 11 pixels the digits above and "true" below are no longer cut.
  QFont font = label->font();
  font.setPixelSize(11);
  label->setFont(font);
  return label;
}

// The sides the classic window edits: those of 16 and 32 the format holds.
std::vector<int> editedSides(convert::Format format) {
  std::vector<int> sides;
  for (const convert::ImageLayout& layout : convert::imagesOf(format))
    if (layout.side == 16 || layout.side == 32) sides.push_back(layout.side);
  return sides;
}

}  // namespace

EditWindow::EditWindow(icon::Icon icon, convert::Format format, toolkit::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      editing_(std::move(icon), editedSides(format), *this) {
  buildLayout();
  placeEditedImages();
  highlightLabel();
  for (std::size_t edited = 0; edited < places_.size(); ++edited) showImage(edited);
  toolkit::centreOnScreen(this);
}

std::optional<icon::Icon> EditWindow::run() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  return editing_.icon();
}

void EditWindow::buildLayout() {
  toolkit::makeFixedWindow(this, QStringLiteral("图标编辑"), clientSize);

  画板1 = new toolkit::CanvasWidget(this, QStringLiteral("画板1"), {6, 6, 258, 258}, toolkit::Border::sunkenEdge, true);
  画板1->canvas().setBackgroundColour(gridBackground);
  画板1->canvas().setPen(toolkit::PenStyle::dotted, gridLines);
  画板1->canvas().setBrush(toolkit::BrushStyle::solid, white);
  画板1->canvas().setPictureMode(toolkit::PictureMode::tiled);
  画板1->setCursor(penNibCursor());
  画板1->setToolTip(QStringLiteral("左键：绘制　右键：取色　Ctrl+Z：撤销　Ctrl+Y：重做"));
  // The right button picks a colour; it opens no menu.
  画板1->setContextMenuPolicy(Qt::PreventContextMenu);
  画板1->setAccessibleName(QStringLiteral("图标网格"));
  // Tab reaches the grid, and its keys come to the window first.
  画板1->setFocusPolicy(Qt::StrongFocus);
  画板1->installEventFilter(this);

  外形框1 = new toolkit::ShapeBox(this, QStringLiteral("外形框1"), {270, 6, 126, 108});
  画板2 = preview(外形框1, "画板2", {18, 15, 22, 22}, toolkit::BrushStyle::solid);
  标签1 = sizeLabel(外形框1, "标签1", {60, 15, 46, 24}, QStringLiteral("16x16 true"));
  外形框2 = new toolkit::ShapeBox(外形框1, QStringLiteral("外形框2"), {7, 53, 113, 2});
  画板3 = preview(外形框1, "画板3", {12, 62, 38, 38}, toolkit::BrushStyle::none);
  画板2->setAccessibleName(QStringLiteral("16×16预览"));
  画板3->setAccessibleName(QStringLiteral("32×32预览"));
  标签2 = sizeLabel(外形框1, "标签2", {60, 70, 46, 24}, QStringLiteral("32x32 true"));

  分组框1 = placed(new QGroupBox(QStringLiteral("画笔颜色"), this), "分组框1", {270, 120, 126, 36});
  单选框1 = placed(new QRadioButton(QStringLiteral("透明色"), 分组框1), "单选框1", {6, 14, 56, 18});
  单选框2 = placed(new QRadioButton(QStringLiteral("调色板"), 分组框1), "单选框2", {66, 14, 56, 18});
  单选框1->setChecked(true);

  颜色选择器1 = new toolkit::ColourPicker(this, QStringLiteral("颜色选择器1"), {288, 162, 90, 24}, dialogs_);
  颜色选择器1->setColour(white);
  颜色选择器1->hide();

  // Below the picker's place, clear of every control there before it.
  复选框1 = placed(new QCheckBox(QStringLiteral("填充"), this), "复选框1", {288, 196, 90, 18});

  按钮1 = placed(new QPushButton(QStringLiteral("确定"), this), "按钮1", {278, 232, 50, 24});
  按钮2 = placed(new QPushButton(QStringLiteral("取消"), this), "按钮2", {344, 232, 50, 24});
  // Enter is "确定" wherever the focus is: no button, the picker included,
  // takes the default role when it gets the focus.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  按钮1->setDefault(true);

  // Window shortcuts: they work whichever control has the focus.
  auto* undoKey = new QAction(this);
  undoKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  auto* redoKey = new QAction(this);
  redoKey->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  auto* fillKey = new QAction(this);
  fillKey->setShortcut(QKeySequence(Qt::Key_F));
  // Held down, F would switch the box on and off.
  fillKey->setAutoRepeat(false);
  addActions({undoKey, redoKey, fillKey});
  connect(fillKey, &QAction::triggered, 复选框1, &QCheckBox::toggle);
  connect(undoKey, &QAction::triggered, this, [this] { editing_.undo(); });
  connect(redoKey, &QAction::triggered, this, [this] { editing_.redo(); });

  connect(画板1, &toolkit::CanvasWidget::pressed, this,
          [this](QPoint position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
            // A right-click off the grid still ends the stroke.
            if (onGrid(position))
              editing_.press(cellAt(position), button, modifiers);
            else if (button == Qt::RightButton)
              editing_.endStroke();
          });
  connect(画板1, &toolkit::CanvasWidget::moved, this, [this](QPoint position, Qt::MouseButtons buttons) {
    editing_.move(onGrid(position) ? std::optional(cellAt(position)) : std::nullopt, buttons);
  });
  connect(画板1, &toolkit::CanvasWidget::released, this,
          [this](QPoint, Qt::MouseButton button) { editing_.release(button); });
  connect(单选框2, &QRadioButton::clicked, this, [this] { penControls().showPicker(); });
  connect(按钮1, &QPushButton::clicked, this, &QDialog::accept);
  connect(按钮2, &QPushButton::clicked, this, &EditWindow::cancel);
}

void EditWindow::placeEditedImages() {
  const Place sixteen{gridSide / 16, 画板2, 标签1};
  const Place thirtyTwo{gridSide / 32, 画板3, 标签2};
  for (std::size_t edited = 0; edited < editing_.editedCount(); ++edited) {
    places_.push_back(editing_.image(edited).side == 16 ? sixteen : thirtyTwo);
    connect(places_.back().label, &toolkit::ColourLabel::pressed, this, [this, edited](Qt::MouseButton button) {
      if (button == Qt::LeftButton) selectImage(edited);
    });
  }
  for (const Place& place : {sixteen, thirtyTwo}) {
    const bool edited =
        std::any_of(places_.begin(), places_.end(), [&](const Place& p) { return p.preview == place.preview; });
    place.preview->setVisible(edited);
    place.label->setVisible(edited);
  }
  // An icon without them leaves nothing to paint on.
  画板1->setEnabled(!places_.empty());
}

void EditWindow::drawCell(icon::Cell cell) {
  // One pixel wider and higher than a cell: neighbouring outlines overlap
  // into single grid lines.
  const int k = shownPlace().cellSide;
  画板1->canvas().drawRectangle(k * cell.column, k * cell.row, k * cell.column + k + 1, k * cell.row + k + 1);
}

void EditWindow::showCell(std::size_t edited, icon::Cell cell) {
  const icon::Pixel pixel = icon::pixelAt(editing_.image(edited), cell);
  const icon::Colour colour = icon::rgb(pixel.red, pixel.green, pixel.blue);
  places_[edited].preview->canvas().setPixel(cell.column, cell.row,
                                             toolkit::overCheckerboard(colour, pixel.alpha, cell.column, cell.row));
  if (edited != editing_.shown()) return;
  toolkit::Canvas& canvas = 画板1->canvas();
  if (pixel.alpha == 255)
    canvas.setBrush(toolkit::BrushStyle::solid, colour);
  else
    canvas.setTranslucentBrush(colour, pixel.alpha);
  drawCell(cell);
}

void EditWindow::showImage(std::size_t edited) {
  const int side = editing_.image(edited).side;
  for (int row = 0; row < side; ++row)
    for (int column = 0; column < side; ++column) showCell(edited, {column, row});
}

void EditWindow::highlightLabel() {
  for (toolkit::ColourLabel* label : {标签1, 标签2}) {
    const bool chosen = !places_.empty() && label == shownPlace().label;
    label->setBackgroundColour(chosen ? highlightBackground : icon::defaultColourMarker);
    label->setTextColour(chosen ? white : black);
  }
}

void EditWindow::selectImage(std::size_t edited) {
  // Only an icon of two edited images switches between grids of different cells.
  if (places_.size() > 1) 画板1->canvas().clear();
  editing_.select(edited);
  highlightLabel();
  showImage(edited);
}

PenControls EditWindow::penControls() const { return {单选框1, 单选框2, 颜色选择器1}; }

icon::Paint EditWindow::pen() const { return penControls().pen(); }

bool EditWindow::filling() const { return 复选框1->isChecked(); }

void EditWindow::takePen(icon::Paint paint) { penControls().take(paint); }

bool EditWindow::onGrid(QPoint position) const {
  // The sunken edge, and anywhere the pointer is dragged to outside, lies
  // off the grid.
  return QRect(QPoint(0, 0), 画板1->canvas().drawingArea()).contains(position);
}

icon::Cell EditWindow::cellAt(QPoint position) const {
  const int cellSide = places_[editing_.shown()].cellSide;
  return {position.x() / cellSide, position.y() / cellSide};
}

bool EditWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == 画板1 && editing_.gridEvent(*event)) return true;
  return QDialog::eventFilter(watched, event);
}

void EditWindow::showCursor(icon::Cell cell) {
  if (!画板1->hasFocus() || places_.empty()) return;
  // Over the cell's outline, as drawCell draws it.
  const int k = shownPlace().cellSide;
  画板1->setMarker(QRect(k * cell.column, k * cell.row, k + 1, k + 1));
}

void EditWindow::hideCursor() { 画板1->setMarker({}); }

}  // namespace ui
