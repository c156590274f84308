// The main window driven as a user would, with scripted dialogs.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>

#include "bench/photo_like.h"
#include "convert/make_icon.h"
#include "icon/icon_file.h"
#include "support/modal.h"
#include "support/pictures.h"
#include "support/scripted_dialogs.h"
#include "toolkit/checkerboard.h"
#include "toolkit/colour.h"
#include "toolkit/files.h"
#include "toolkit/picture.h"
#include "toolkit/startup.h"
#include "ui/main/main_window.h"

namespace {

using testing_support::ShownMessage;

const QString warningTitle = QStringLiteral("警告");

// Fixture that builds one main window per test over scripted dialogs. Each dialog the window shows
// takes the next queued answer from dialogs.files or dialogs.fileLists, and every message box and
// file request is recorded there for the assertions.
class MainWindowTest : public testing::Test {
 protected:
  // Declared before window because members are built in declaration order and the window is handed
  // this object while being constructed; declared below it, the window would get an unbuilt
  // object.
  testing_support::ScriptedDialogs dialogs;
  // Every code the window passes to its exit callback, in call order.
  std::vector<int> exitCodes;
  // The exit callback only records the code, so a test can press the exit button and keep running
  // in the same process.
  ui::MainWindow window{dialogs, [this](int code) { exitCodes.push_back(code); }};
  // Every picture, icon and folder a test writes goes under this temporary folder, which is
  // removed with the fixture.
  QTemporaryDir dir;
  // Bound once to the window's document, so later assertions read pictures, second and icon as
  // they are at that moment.
  const ui::Document& document = window.document();

  // The converted image of that side; fails the test when there is none.
  const icon::Image& converted(int side) {
    // A static empty image lets a failed lookup still return a valid reference. EXPECT is used
    // because ASSERT cannot stop a function that returns a value; the caller's comparison against
    // the empty image then fails as well.
    static const icon::Image none;
    EXPECT_TRUE(document.icon) << "nothing converted";
    // find is only called when an icon exists; otherwise the pointer stays null and the second
    // expectation reports the missing size.
    const icon::Image* image = document.icon ? document.icon->find(side) : nullptr;
    EXPECT_NE(image, nullptr) << "no " << side << "x" << side << " image";
    return image ? *image : none;
  }

  // The bytes 位图画板1 shows, of the picture shown.
  const icon::Bytes& firstPreview() const {
    static const icon::Bytes none;
    // Matching is by identity of the decoded picture, not by content. The result is the bytes of
    // the document entry whose picture 位图画板1 is showing, or the static empty bytes when no entry
    // matches, for example after clearing.
    for (const auto& picture : document.pictures)
      if (picture.picture == window.位图画板1->canvas().decodedPicture()) return picture.bytes;
    return none;
  }

  QString writePicture(const char* name, const icon::Bytes& bytes) {
    // The name is taken as UTF-8 and may name a subfolder, which the tests create first. The write
    // is checked, and the full path is returned so it can be queued as a dialog answer.
    const QString path = dir.filePath(QString::fromUtf8(name));
    EXPECT_TRUE(toolkit::writeWholeFile(path, bytes));
    return path;
  }

  // Chooses pictures through "选择图片" in the given format.
  void choose(QRadioButton* format, std::initializer_list<std::optional<QString>> files) {
    // The format is clicked first because it decides how many file dialogs 选择图片 shows. The answers
    // are queued before the click so each dialog shown during it takes the next one; std::nullopt
    // cancels that dialog.
    format->click();
    dialogs.files.assign(files.begin(), files.end());
    window.选择图片->click();
  }

  // Drags the data over the middle of a control and drops it, through the
  // window as the platform delivers a drag. Says whether the window
  // accepted the drag (else the cursor shows it cannot be dropped).
  bool dragAndDrop(QWidget* over, const QMimeData& data) {
    // Shown first so the window has a platform window (windowHandle) to receive the events.
    window.show();
    // The centre of the control, mapped into window coordinates, so the window's own routing finds
    // the control under that point.
    const QPoint at = over->mapTo(&window, over->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Both events go to the QWindow rather than the widget, as the platform delivers them; which
    // control receives them follows from the position.
    QCoreApplication::sendEvent(window.windowHandle(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &drop);
    QCoreApplication::processEvents();  // the dropped file is taken once the drop has returned
    // The drop is sent even when the enter was refused, so tests can show that refused data
    // changes nothing.
    return enter.isAccepted();
  }

  // Ctrl+V with the pointer over a control, typed into a child as the key
  // goes to whichever control has the focus.
  void paste(QWidget* pointerOver) {
    window.show();
    // The cursor position is what differs between pastes: the tests expect pasted data to land by
    // the pointer's position, not by which control has focus.
    QCursor::setPos(pointerOver->mapToGlobal(pointerOver->rect().center()));
    // Typed into 单选框1, a child that is not a preview, so the shortcut is handled by the window no
    // matter which control gets the key.
    QTest::keyClick(window.单选框1, Qt::Key_V, Qt::ControlModifier);
  }

  // Clears the clipboard so data set in one test cannot be pasted in the next.
  ~MainWindowTest() override { QGuiApplication::clipboard()->clear(); }

  // Keeps only warningOk boxes titled warningTitle, in the order shown. Information prompts, such
  // as those of 单选框3, therefore do not shift the expected lists.
  std::vector<QString> warnings() const {
    std::vector<QString> texts;
    for (const auto& m : dialogs.messages)
      if (m.kind == toolkit::MessageKind::warningOk && m.title == warningTitle) texts.push_back(m.text);
    return texts;
  }
};

// Builds drag or clipboard data that holds only local file URLs, in the given order. Order matters
// because single-picture formats take only the first file.
std::unique_ptr<QMimeData> files(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  return data;
}

// The pixels of an image of patternColour pixels, as the icon model keeps them.
icon::Bytes patternPixels(int side) {
  // Bytes run blue, green, red, alpha per pixel, taken low byte first from a 0xRRGGBB colour. For
  // example, 0x3060C0 gives C0 60 30 FF. Alpha is 0xFF for every pixel.
  icon::Bytes bgra;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const unsigned c = testing_support::patternColour(x, y);
      bgra.insert(bgra.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c >> 16), 0xFF});
    }
  return bgra;
}

// The image an exact conversion of a patterned 24-bit BMP of the same side is expected to equal:
// that side, colour24WithMask storage, and the pattern's pixels.
icon::Image classicPattern(int side) { return {side, icon::Storage::colour24WithMask, patternPixels(side)}; }

// One expected control: its object name, the object name of its parent widget, its geometry
// relative to that parent, and its caption, or nullptr when there is no caption to check.
struct Placement {
  const char* name;
  const char* parent;
  QRect geometry;
  const char* text;
};

TEST_F(MainWindowTest, EveryControlSitsWhereTheLayoutPutsIt) {
  const Placement table[] = {
      {"选择图片", "", {258, 24, 66, 24}, "选择图片"},
      {"转换", "", {258, 53, 66, 24}, "转　　换"},
      {"编辑", "", {258, 82, 66, 24}, "编　　辑"},
      {"保存", "", {258, 111, 66, 24}, "保存图标"},
      {"清除", "", {258, 140, 66, 24}, "清    除"},
      {"退出", "", {258, 186, 66, 24}, "退　　出"},
      {"分组框2", "", {6, 18, 114, 198}, "图像文件预览"},
      {"位图画板1", "分组框2", {15, 18, 84, 84}, nullptr},
      {"位图画板2", "分组框2", {15, 105, 84, 84}, nullptr},
      {"分组框3", "", {132, 18, 114, 102}, "图标效果"},
      {"图标画板1", "分组框3", {12, 30, 16, 16}, nullptr},
      {"标签1", "分组框3", {60, 31, 42, 18}, "16×16"},
      {"图标画板2", "分组框3", {12, 60, 32, 32}, nullptr},
      {"标签2", "分组框3", {60, 69, 42, 18}, "32×32"},
      {"分组框1", "", {132, 132, 114, 120}, "图标格式"},
      {"单选框1", "分组框1", {6, 21, 84, 18}, "单16×16"},
      {"单选框2", "分组框1", {6, 39, 84, 18}, "单32×32"},
      {"单选框3", "分组框1", {6, 57, 102, 18}, "16×16,32×32"},
      {"单选框4", "分组框1", {6, 75, 102, 18}, "多尺寸(16~256)"},
      {"单选框5", "分组框1", {6, 93, 107, 18}, "网站图标(16,32,48)"},
      {"保持比例", "", {138, 256, 108, 18}, "保持比例"},
      {"图片数", "", {6, 222, 114, 18}, ""},
  };
  for (const Placement& want : table) {
    // Names the control in any failure raised inside this loop iteration.
    SCOPED_TRACE(want.name);
    auto* control = window.findChild<QWidget*>(QString::fromUtf8(want.name));
    // ASSERT ends this test at a missing control, since the lines below would dereference it.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), want.geometry);
    // Controls placed straight in the window expect a parent whose object name is empty.
    EXPECT_EQ(control->parentWidget()->objectName(), QString::fromUtf8(want.parent));
    if (!want.text) continue;
    const QString text = QString::fromUtf8(want.text);
    QString shown;
    // A caption is read from whichever of the three widget kinds the control is. Any other kind
    // leaves shown empty and fails when a caption is expected.
    if (auto* b = qobject_cast<QAbstractButton*>(control)) shown = b->text();
    if (auto* g = qobject_cast<QGroupBox*>(control)) shown = g->title();
    if (auto* l = qobject_cast<QLabel*>(control)) shown = l->text();
    EXPECT_EQ(shown, text);
  }
  // The fifth format's caption is the widest: it must still be read whole.
  QStyleOptionButton option;
  // Asks the widget's style where the radio button's caption area starts, then adds the caption's
  // width in the button's own font; the sum must not pass the button's width of 107.
  option.initFrom(window.单选框5);
  option.text = window.单选框5->text();
  const QRect room = window.单选框5->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, window.单选框5);
  EXPECT_LE(room.left() + window.单选框5->fontMetrics().horizontalAdvance(option.text), window.单选框5->width())
      << "单选框5's caption is cut off";
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvel - Dalvern"));
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed size";
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  // Checks every named control except Qt's internal qt_ children: the control's bottom-right
  // corner, mapped into the window, must lie inside the window's rectangle.
  for (auto* control : window.findChildren<QWidget*>()) {
    if (control->objectName().isEmpty() || control->objectName().startsWith(QLatin1String("qt_"))) continue;
    EXPECT_TRUE(QRect(QPoint(0, 0), window.size()).contains(control->mapTo(&window, control->rect().bottomRight())))
        << control->objectName().toStdString() << " lies inside the client area";
  }
}

// Uses a window of its own that is opened, because isVisible is false for every child of an
// unshown window; a false here therefore means the label was hidden.
TEST_F(MainWindowTest, StartsWithNothingCheckedLabelsHiddenAndCanvasesAsLaidOut) {
  ui::MainWindow fresh(dialogs, [](int) {});
  fresh.open();
  // No radio button is checked, so there is no format yet.
  EXPECT_EQ(fresh.currentFormat(), std::nullopt);
  EXPECT_FALSE(fresh.document().icon);
  EXPECT_FALSE(fresh.标签1->isVisible());
  EXPECT_FALSE(fresh.标签2->isVisible());
  EXPECT_FALSE(fresh.图片数->isVisible());
  EXPECT_FALSE(fresh.保持比例->isChecked());
  // Accessible names are read through the same interface screen readers use, and must equal the
  // captions.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(fresh.保持比例)->text(QAccessible::Name), QStringLiteral("保持比例"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(fresh.单选框4)->text(QAccessible::Name), QStringLiteral("多尺寸(16~256)"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(fresh.单选框5)->text(QAccessible::Name),
            QStringLiteral("网站图标(16,32,48)"));
  EXPECT_TRUE(fresh.图标画板1->isVisible());
  // Each icon canvas draws over exactly the size of the icon image it previews: 16 and 32.
  EXPECT_EQ(fresh.图标画板1->canvas().drawingArea(), QSize(16, 16));
  EXPECT_EQ(fresh.图标画板2->canvas().drawingArea(), QSize(32, 32));
  EXPECT_TRUE(fresh.图标画板1->canvas().keepsDrawing());
  EXPECT_FALSE(fresh.位图画板1->canvas().keepsDrawing());
  EXPECT_EQ(fresh.位图画板1->canvas().pictureMode(), toolkit::PictureMode::centredFit);
  // Icon canvases start on icon::defaultColourMarker, not on a plain colour.
  EXPECT_EQ(fresh.图标画板1->canvas().backgroundColour(), icon::defaultColourMarker);
  // The stored request of 通用对话框1 keeps this narrower filter; the filter sent with each real choice
  // is checked in the next test.
  EXPECT_EQ(fresh.通用对话框1.request.filter, QStringLiteral("图像文件|*.bmp;*.jpg;*.gif;*.tif;*.pcx;*.ico;*.cur;*.png"));
  EXPECT_TRUE(fresh.通用对话框1.request.fileName.isEmpty());
}

TEST_F(MainWindowTest, RefusalsBeforeAnythingIsLoaded) {
  // Clicked in this order with nothing loaded and no format set: each button refuses with its own
  // warning, in click order. 选择图片 refuses before any file dialog is shown.
  window.保存->click();
  window.选择图片->click();
  window.转换->click();
  EXPECT_EQ(warnings(), (std::vector<QString>{QStringLiteral("输出图标为空，不能被保存！"),
                                              QStringLiteral("请先设置图标格式!"),
                                              QStringLiteral("你还未载入图像文件！")}));
  EXPECT_TRUE(dialogs.fileRequests.empty()) << "no file dialog without a format";
}

TEST_F(MainWindowTest, BothFormatPromptsTwiceAndCancellingTheFirstStillAsksForTheSecond) {
  // With 单选框3 the first dialog is cancelled. An information prompt still comes before each of the
  // two dialogs, the first preview's list stays empty, and only the second picture is taken.
  const QString second = writePicture("b.bmp", testing_support::bmp24(32, 32, testing_support::patternColour));
  choose(window.单选框3, {std::nullopt, second});
  EXPECT_EQ(dialogs.messages,
            (std::vector<ShownMessage>{
                {QStringLiteral("即将打开欲转换为16x16格式的图像文件。"), toolkit::MessageKind::informationOk,
                 QStringLiteral("打开文件")},
                {QStringLiteral("即将打开欲转换为32x32格式的图像文件。"), toolkit::MessageKind::informationOk,
                 QStringLiteral("打开文件")}}));
  ASSERT_EQ(dialogs.fileRequests.size(), 2u);
  EXPECT_EQ(dialogs.fileRequests[0].kind, toolkit::FileDialogKind::open);
  // The filter lists each extension in lower and upper case, then an all-files entry.
  EXPECT_EQ(dialogs.fileRequests[0].filter,
            QStringLiteral("图像文件|*.bmp;*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.pcx;*.ico;*.cur;*.png;*.webp;*.svg;*.heic;"
                           "*.heif;*.avif;*.BMP;*.JPG;*.JPEG;*.GIF;*.TIF;*.TIFF;*.PCX;*.ICO;*.CUR;*.PNG;*.WEBP;*.SVG;"
                           "*.HEIC;*.HEIF;*.AVIF|所有文件(*.*)|*.*"));
  EXPECT_TRUE(document.pictures.empty());
  EXPECT_EQ(document.second.bytes, toolkit::readWholeFile(second));
  // The second preview shows the very picture object stored in document.second.
  EXPECT_EQ(window.位图画板2->canvas().decodedPicture(), document.second.picture);
}

TEST_F(MainWindowTest, Single16ConversionCopiesA16x16PictureExactly) {
  choose(window.单选框1, {writePicture("a.bmp", testing_support::bmp24(16, 16, testing_support::patternColour))});
  window.show();
  window.转换->click();
  // A 16x16 picture in 单选框1 becomes the icon image unchanged, pixel for pixel.
  EXPECT_EQ(document.icon, icon::Icon{{classicPattern(16)}});
  // 894 bytes are a 6-byte header, a 16-byte directory entry, a 40-byte bitmap header, 16×16×3 =
  // 768 bytes of 24-bit pixels, and 16 rows × 4 bytes = 64 bytes of 1-bit mask, each row padded to
  // 4 bytes.
  EXPECT_EQ(icon::writeIconFile(*document.icon).value_or(icon::Bytes()).size(), 894u);
  // Single 16 shows only the 16 canvas and its label; the 32 pair stays hidden.
  EXPECT_TRUE(window.图标画板1->isVisible());
  EXPECT_TRUE(window.标签1->isVisible());
  EXPECT_FALSE(window.图标画板2->isVisible());
  EXPECT_FALSE(window.标签2->isVisible());
}

TEST_F(MainWindowTest, TheTwoImageFormatWithOnlyTheFirstPictureMakesBothSizesFromIt) {
  const icon::Bytes picture = testing_support::bmp24(40, 40, testing_support::patternColour);
  choose(window.单选框3, {writePicture("a.bmp", picture), std::nullopt});
  // Guards the premise: a second picture left by another path would make the comparison below
  // meaningless.
  ASSERT_FALSE(document.second.picture) << "the second dialog was not cancelled";
  window.show();
  window.转换->click();
  // The expected 32 image is built by calling makeIcon in single32 format on the same bytes,
  // decoded directly, so the window must make it the same way.
  const convert::Conversion alone =
      convert::makeIcon(convert::Format::single32, std::array{*toolkit::decodePictureBytes(picture)}, {});
  ASSERT_TRUE(alone.icon);
  EXPECT_EQ(converted(32), alone.icon->images[0]);
  EXPECT_TRUE(window.图标画板2->isVisible());
}

TEST_F(MainWindowTest, KeepingProportionsLeavesTransparentMarginsShownAsACheckerboard) {
  // Worked numbers: 80×20 into 32 scales by 32/80 = 0.4, which gives 8 rows; (32 − 8) / 2 = 12
  // rows of margin above, so alpha is 0 outside rows 12 to 19 and 0xFF inside them.
  choose(window.单选框2, {writePicture("banner.bmp", testing_support::bmp24(80, 20, testing_support::patternColour))});
  window.show();
  window.保持比例->click();
  window.转换->click();
  // The picture fills rows 12 to 19.
  const auto alphaAt = [&](int x, int y) { return icon::pixelAt(converted(32), {x, y}).alpha; };
  for (int y = 0; y < 32; ++y) {
    const bool margin = y < 12 || y >= 20;
    for (int x = 0; x < 32; ++x) ASSERT_EQ(alphaAt(x, y), margin ? 0 : 0xFF) << x << "," << y;
  }
  // The canvas image, not the icon, shows transparent pixels as a checkerboard: light at column 0
  // and dark at column 4 of the top row.
  EXPECT_EQ(window.图标画板2->canvas().image().pixel(0, 0), toolkit::toQRgb(toolkit::checkerLight));
  EXPECT_EQ(window.图标画板2->canvas().image().pixel(4, 0), toolkit::toQRgb(toolkit::checkerDark));

  // A second click unchecks 保持比例; converting again stretches the picture over the whole square,
  // leaving no transparency.
  window.保持比例->click();
  window.转换->click();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(alphaAt(x, y), 0xFF) << "unchecked, the picture is stretched over the square: " << x << "," << y;
}

TEST_F(MainWindowTest, BothConversionSplicesEachPreviewAtItsOwnOffset) {
  const QString small = writePicture("a.bmp", testing_support::bmp24(16, 16, testing_support::patternColour));
  const QString large = writePicture("b.bmp", testing_support::bmp24(32, 32, testing_support::patternColour));
  choose(window.单选框3, {small, large});
  window.show();
  window.转换->click();
  // Two pictures of exactly 16 and 32 pixels each become their own image unchanged, in the order
  // 16 then 32.
  const icon::Icon want{{classicPattern(16), classicPattern(32)}};
  EXPECT_EQ(document.icon, want);
  EXPECT_TRUE(window.标签1->isVisible());
  EXPECT_TRUE(window.标签2->isVisible());

  // Converting again from the same previews gives an equal icon, so a conversion does not change
  // the previews.
  window.转换->click();
  EXPECT_EQ(document.icon, want) << "converting again gives the same icon";
}

TEST_F(MainWindowTest, OneFileChosenForBothSizesIsDecodedOnce) {
  const QString shared = writePicture("a.bmp", testing_support::bmp24(32, 32, testing_support::patternColour));
  const QString other = writePicture("b.bmp", testing_support::bmp24(32, 32, [](int, int) { return 0x00FF00u; }));
  choose(window.单选框3, {shared, shared});
  // The same path chosen for both previews is decoded once: both canvases hold the same
  // PictureRef.
  const toolkit::PictureRef first = window.位图画板1->canvas().decodedPicture();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(window.位图画板2->canvas().decodedPicture(), first);
  window.转换->click();
  EXPECT_EQ(converted(32), classicPattern(32));
  const icon::Image shared16 = converted(16);

  // Another file is decoded for itself, and each preview converts as its own.
  choose(window.单选框3, {std::nullopt, other});
  EXPECT_NE(window.位图画板2->canvas().decodedPicture(), first);
  window.转换->click();
  // The 16 image depends only on the first preview, which this choice left alone.
  EXPECT_EQ(converted(16), shared16);
  icon::Bytes green;
  // 0x00FF00 in blue, green, red, alpha order is 00 FF 00 FF for each of the 1024 pixels.
  for (int i = 0; i < 32 * 32; ++i) green.insert(green.end(), {0x00, 0xFF, 0x00, 0xFF});
  EXPECT_EQ(converted(32).bgra, green);
}

TEST_F(MainWindowTest, Single32ConversionReducesByAveraging) {
  // Columns alternate black and white: every 2x2 block averages to grey.
  choose(window.单选框2, {writePicture("a.bmp", testing_support::bmp24(64, 64, [](int x, int) {
                            return x % 2 ? 0xFFFFFFu : 0u;
                          }))});
  window.转换->click();
  ASSERT_EQ(document.icon->images.size(), 1u);
  // 3262 bytes are the same 62 bytes of headers, 32×32×3 = 3072 bytes of pixels, and 32 rows × 4
  // bytes = 128 bytes of mask.
  EXPECT_EQ(icon::writeIconFile(*document.icon).value_or(icon::Bytes()).size(), 3262u);
  const icon::Bytes& bgra = converted(32).bgra;
  for (std::size_t i = 0; i < bgra.size(); ++i) ASSERT_NEAR(bgra[i], i % 4 == 3 ? 0xFF : 128, 2) << "byte " << i;
}

TEST_F(MainWindowTest, SaveWritesTheIconAndClearsTheWindow) {
  choose(window.单选框1, {writePicture("a.bmp", testing_support::bmp24(16, 16, testing_support::patternColour))});
  window.转换->click();
  // The expected bytes are computed before the click because a successful save clears
  // document.icon.
  const icon::Bytes file = icon::writeIconFile(*document.icon).value();
  const QString target = dir.filePath(QStringLiteral("out.ico"));
  dialogs.files = {target};
  window.保存->click();
  const auto& request = dialogs.fileRequests.back();
  // The save dialog asks for .ico files only and supplies the extension; after writing, the window
  // is emptied without any warning.
  EXPECT_EQ(request.kind, toolkit::FileDialogKind::save);
  EXPECT_EQ(request.filter, QStringLiteral("图标文件|*.ico"));
  EXPECT_EQ(request.defaultExtension, QStringLiteral("ico"));
  EXPECT_EQ(toolkit::readWholeFile(target), file);
  EXPECT_FALSE(document.icon);
  EXPECT_TRUE(document.pictures.empty());
  EXPECT_EQ(window.位图画板1->canvas().decodedPicture(), nullptr);
  EXPECT_FALSE(window.标签1->isVisible());
  EXPECT_TRUE(warnings().empty());
}

// Points HOME and the user's folder list at a folder of the test's own while
// it lives.
class HomeFolder {
 public:
  // Records the previous HOME and XDG_CONFIG_HOME, and whether the latter was set at all, then
  // creates the folder's .config and points both variables at the folder.
  explicit HomeFolder(const QString& home)
      : home_(qgetenv("HOME")),
        config_(qgetenv("XDG_CONFIG_HOME")),
        hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    EXPECT_TRUE(QDir().mkpath(home + QStringLiteral("/.config"))) << "cannot make " << home.toStdString();
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
  }
  // Not copyable, so the environment is restored exactly once.
  HomeFolder(const HomeFolder&) = delete;
  HomeFolder& operator=(const HomeFolder&) = delete;
  // Restores HOME, and unsets XDG_CONFIG_HOME when it was unset before, because an empty value is
  // not the same as no variable.
  ~HomeFolder() {
    qputenv("HOME", home_);
    if (hadConfig_)
      qputenv("XDG_CONFIG_HOME", config_);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }

 private:
  QByteArray home_;
  QByteArray config_;
  // Separate from config_, since an empty config_ cannot tell an unset variable from one set to
  // nothing.
  bool hadConfig_;
};

// The first open dialog starts in home because Pictures does not exist yet. Pictures is created
// before saving, so the save dialog starts there; pasted image data gives neither dialog a file
// name.
TEST_F(MainWindowTest, BeforeAnyPictureFileTheDialogsStartInThePicturesFolderElseHome) {
  const QString home = dir.filePath(QStringLiteral("home"));
  const HomeFolder homeFolder(home);
  window.单选框1->click();
  dialogs.files = {std::nullopt};
  window.选择图片->click();

  // Created only after the first dialog, so the two requests see different folder states.
  ASSERT_TRUE(QDir(home).mkdir(QStringLiteral("Pictures")));
  // Image data has no file: it names no folder and no icon.
  QGuiApplication::clipboard()->setImage(testing_support::patternImage(16));
  paste(window.位图画板1);
  window.转换->click();
  dialogs.files = {std::nullopt};
  window.保存->click();

  ASSERT_EQ(dialogs.fileRequests.size(), 2u);
  EXPECT_EQ(dialogs.fileRequests[0].folder.toStdString(), home.toStdString()) << "no Pictures folder yet";
  EXPECT_EQ(dialogs.fileRequests[0].fileName.toStdString(), "");
  EXPECT_EQ(dialogs.fileRequests[1].kind, toolkit::FileDialogKind::save);
  EXPECT_EQ(dialogs.fileRequests[1].folder.toStdString(), (home + QStringLiteral("/Pictures")).toStdString());
  EXPECT_EQ(dialogs.fileRequests[1].fileName.toStdString(), "");
}

TEST_F(MainWindowTest, TheDialogsStartInTheFolderOfThePictureTakenLast) {
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("shots")));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("dropped")));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
  const QString shots = dir.filePath(QStringLiteral("shots"));
  const QString photo =
      writePicture("shots/holiday.2024.jpg", testing_support::bmp24(16, 16, testing_support::patternColour));
  const QString notes = writePicture("elsewhere/notes.png", {'h', 'i'});
  const QString dropped =
      writePicture("dropped/drop.bmp", testing_support::bmp24(32, 32, testing_support::patternColour));

  // One step: its actions, then the kind, folder and file name expected of the last dialog those
  // actions showed.
  struct Step {
    const char* what;
    std::function<void()> act;  // ends with one dialog shown
    toolkit::FileDialogKind kind;
    QString folder;
    QString fileName;
  };
  // Steps run in order on the same window, and each builds on the pictures and icon the previous
  // one left.
  const Step steps[] = {
      {"the second dialog of the two-image format starts at the first's picture",
       [&] { choose(window.单选框3, {photo, std::nullopt}); }, toolkit::FileDialogKind::open, shots,
       QStringLiteral("holiday.2024.jpg")},
      {"a refused file does not count",
       [&] {
         // notes.png holds two text bytes, so it is refused; the following cancelled dialog shows
         // that the suggested folder and name were not moved to it.
         choose(window.单选框1, {notes});
         dialogs.files = {std::nullopt};
         window.选择图片->click();
       },
       toolkit::FileDialogKind::open, shots, QStringLiteral("holiday.2024.jpg")},
      {"save suggests the picture's name with .ico beside it",
       [&] {
         window.转换->click();
         dialogs.files = {std::nullopt};
         window.保存->click();
       },
       toolkit::FileDialogKind::save, shots, QStringLiteral("holiday.2024.ico")},
      {"a dropped file counts, pasted image data does not",
       [&] {
         // The dropped file sets the folder and name; the image data pasted after it replaces the
         // preview but leaves the suggestion at drop.ico.
         EXPECT_TRUE(dragAndDrop(window.位图画板1, *files({dropped})));
         QGuiApplication::clipboard()->setImage(testing_support::patternImage(16));
         paste(window.位图画板1);
         window.转换->click();
         dialogs.files = {std::nullopt};
         window.保存->click();
       },
       toolkit::FileDialogKind::save, dir.filePath(QStringLiteral("dropped")), QStringLiteral("drop.ico")},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Cleared for each step, so back() is the last dialog of this step.
    dialogs.fileRequests.clear();
    step.act();
    ASSERT_FALSE(dialogs.fileRequests.empty()) << "no dialog was shown";
    const toolkit::FileRequest& shown = dialogs.fileRequests.back();
    EXPECT_EQ(shown.kind, step.kind);
    EXPECT_EQ(shown.folder.toStdString(), step.folder.toStdString());
    EXPECT_EQ(shown.fileName.toStdString(), step.fileName.toStdString());
  }
  // Only the refused notes.png raised a warning across all the steps.
  EXPECT_EQ(warnings(), std::vector<QString>{QStringLiteral("无法识别的图像文件！")});
}

TEST_F(MainWindowTest, CtrlOChoosesAPictureAndCtrlSSavesTheIcon) {
  const QString picture = writePicture("a.bmp", testing_support::bmp24(16, 16, testing_support::patternColour));
  const QString target = dir.filePath(QStringLiteral("a.ico"));
  window.open();
  window.activateWindow();
  // Keyboard shortcuts reach the window only once it is active; without this wait, Ctrl+O could be
  // lost.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "the main window did not become active";
  window.单选框1->click();
  // Focus goes to a child so the keys are handled as shortcuts, not by the window directly.
  window.单选框1->setFocus();

  dialogs.files = {picture};
  QTest::keyClick(window.单选框1, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(dialogs.fileRequests.size(), 1u) << "Ctrl+O showed no dialog";
  EXPECT_EQ(dialogs.fileRequests[0].kind, toolkit::FileDialogKind::open);
  // Ctrl+O takes the picture exactly as 选择图片 does.
  EXPECT_EQ(firstPreview(), toolkit::readWholeFile(picture));

  window.转换->click();
  const icon::Bytes file = icon::writeIconFile(*document.icon).value();
  dialogs.files = {target};
  QTest::keyClick(window.单选框1, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(dialogs.fileRequests.size(), 2u) << "Ctrl+S showed no dialog";
  EXPECT_EQ(dialogs.fileRequests[1].kind, toolkit::FileDialogKind::save);
  EXPECT_EQ(toolkit::readWholeFile(target), file);
  EXPECT_TRUE(warnings().empty());
}

TEST_F(MainWindowTest, CancelledOrFailedSavesKeepEverything) {
  choose(window.单选框1, {writePicture("a.bmp", testing_support::bmp24(16, 16, testing_support::patternColour))});
  window.转换->click();
  const std::optional<icon::Icon> icon = document.icon;
  const icon::Bytes file = icon::writeIconFile(*icon).value();
  const icon::Bytes preview = firstPreview();
  const QString existing = writePicture("old.ico", {1, 2, 3});

  // Four answers, taken by the four clicks below in order: cancel, an empty name, a folder, and an
  // existing file.
  dialogs.files = {std::nullopt, QString(), dir.path(), existing};
  window.保存->click();  // cancelled
  window.保存->click();  // empty name
  window.保存->click();  // a folder
  // Writes start failing from the point set here. The setting is lifted before the retry; left in
  // place, the retry would fail too.
  toolkit::failWritesAfter(10);
  window.保存->click();  // the disk fills up part-way
  toolkit::failWritesAfter(std::nullopt);
  // Cancelling shows no warning; each of the other three shows one.
  EXPECT_EQ(warnings(), (std::vector<QString>{QStringLiteral("文件名称不能为空！"), QStringLiteral("图标文件保存失败！"),
                                              QStringLiteral("图标文件保存失败！")}));
  EXPECT_EQ(document.icon, icon);
  EXPECT_EQ(firstPreview(), preview);
  // The failed write leaves the existing file's three bytes as they were.
  EXPECT_EQ(toolkit::readWholeFile(existing), (icon::Bytes{1, 2, 3}));

  dialogs.files = {existing};
  window.保存->click();  // a retry saves the same icon
  // The icon kept after the failures is saved unchanged.
  EXPECT_EQ(toolkit::readWholeFile(existing), file);
}

TEST_F(MainWindowTest, AFileThatIsNoPictureIsRefusedAndTheEarlierPreviewStays) {
  const QString good = writePicture("a.bmp", testing_support::bmp24(16, 16, testing_support::patternColour));
  const QString text = writePicture("notes.ico", {'h', 'e', 'l', 'l', 'o'});
  const QString empty = writePicture("empty.bmp", {});
  choose(window.单选框1, {good});
  // Text bytes named .ico, an empty file, a missing path and a folder are each refused with the
  // same warning, and none replaces the good preview.
  for (const QString& bad : {text, empty, dir.filePath(QStringLiteral("missing.bmp")), dir.path()}) {
    dialogs.files = {bad};
    window.选择图片->click();
  }
  EXPECT_EQ(warnings(), std::vector<QString>(4, QStringLiteral("无法识别的图像文件！")));
  EXPECT_EQ(firstPreview(), toolkit::readWholeFile(good));
}

TEST_F(MainWindowTest, ADroppedFileGoesToTheSecondPreviewOnlyWhenDroppedThereInTheTwoImageFormat) {
  const QString small = writePicture("a.bmp", testing_support::bmp24(16, 16, testing_support::patternColour));
  const QString large = writePicture("b.bmp", testing_support::bmp24(32, 32, testing_support::patternColour));
  const QString other = writePicture("c.bmp", testing_support::bmp24(8, 8, [](int, int) { return 0x00FF00u; }));
  window.单选框3->click();
  // Of the several files dropped, only the first is taken. It goes to the second preview because
  // it was dropped on 位图画板2.
  EXPECT_TRUE(dragAndDrop(window.位图画板2, *files({large, small})));  // several: the first counts
  // A drop on a control that is not a preview fills the first preview.
  EXPECT_TRUE(dragAndDrop(window.分组框1, *files({small})));
  EXPECT_EQ(document.second.bytes, toolkit::readWholeFile(large));
  EXPECT_EQ(firstPreview(), toolkit::readWholeFile(small));
  window.转换->click();
  EXPECT_EQ(document.icon, (icon::Icon{{classicPattern(16), classicPattern(32)}}));

  // In a one-picture format a drop on 位图画板2 still fills the first preview and leaves
  // document.second untouched.
  window.单选框2->click();
  EXPECT_TRUE(dragAndDrop(window.位图画板2, *files({other})));
  EXPECT_EQ(firstPreview(), toolkit::readWholeFile(other)) << "one picture formats have only the first preview";
  EXPECT_EQ(document.second.bytes, toolkit::readWholeFile(large));
  // Drops show neither the information prompts nor any warning that the dialog path shows.
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, DropRefusals) {
  const QString good = writePicture("a.bmp", testing_support::bmp24(16, 16, testing_support::patternColour));
  const QString text = writePicture("notes.bmp", {'h', 'i'});

  // With no format, the drag is accepted and then refused with a warning, and nothing is taken.
  EXPECT_TRUE(dragAndDrop(window.位图画板1, *files({good})));
  EXPECT_EQ(warnings(), std::vector<QString>{QStringLiteral("请先设置图标格式!")});
  EXPECT_TRUE(document.pictures.empty());

  window.单选框1->click();
  ASSERT_TRUE(dragAndDrop(window.位图画板1, *files({good})));
  // The first of the two files is text, so the drop is refused even though the second file is a
  // picture.
  EXPECT_TRUE(dragAndDrop(window.位图画板1, *files({text, good})));
  EXPECT_EQ(warnings().back(), QStringLiteral("无法识别的图像文件！"));

  QMimeData words;
  words.setText(QStringLiteral("a.bmp"));
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/a.bmp"))});
  QMimeData image;
  image.setImageData(testing_support::patternImage(16));
  // Plain text, a web URL and raw image data are not accepted as drags, so dropping them adds no
  // warning.
  for (const QMimeData* notAFile : {&words, &web, &image}) EXPECT_FALSE(dragAndDrop(window.位图画板1, *notAFile));
  EXPECT_EQ(warnings().size(), 2u) << "what is not accepted is not dropped";
  EXPECT_EQ(firstPreview(), toolkit::readWholeFile(good));
}

TEST_F(MainWindowTest, ThePerSizeFormatsTakeSeveralPicturesAtOnceAndShowTheLargest) {
  const QString small = writePicture("icon-16.bmp", testing_support::bmp24(16, 16, testing_support::patternColour));
  const QString middle = writePicture("icon-32.bmp", testing_support::bmp24(32, 32, testing_support::patternColour));
  const QString large = writePicture("icon-64.bmp", testing_support::bmp24(64, 64, [](int, int) { return 0x3060C0u; }));
  window.show();
  window.单选框4->click();
  // The order small, large, middle puts the largest at index 1, so showing the largest can be told
  // apart from showing the first.
  dialogs.fileLists = {QStringList{small, large, middle}};
  window.选择图片->click();
  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  EXPECT_EQ(dialogs.fileRequests[0].kind, toolkit::FileDialogKind::openSeveral);
  ASSERT_EQ(document.pictures.size(), 3u);
  EXPECT_EQ(window.位图画板1->canvas().decodedPicture(), document.pictures[1].picture) << "the largest is shown";
  EXPECT_TRUE(window.图片数->isVisible());
  EXPECT_EQ(window.图片数->text(), QStringLiteral("3 张图片"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window.图片数)->text(QAccessible::Name), QStringLiteral("3 张图片"));

  window.转换->click();
  ASSERT_TRUE(document.icon);
  // Each size comes from the picture drawn at that size, pixel for pixel, rather than from scaling
  // the largest.
  EXPECT_TRUE(convert::fitsFormat(*document.icon, convert::Format::multiSize));
  EXPECT_EQ(converted(16).bgra, patternPixels(16)) << "each size from the picture drawn for it, pixel for pixel";
  EXPECT_EQ(converted(32).bgra, patternPixels(32));
  // Canvas pixels are QRgb values, so the opaque pattern reads as 0xFF000000 with the colour below
  // it.
  EXPECT_EQ(window.图标画板1->canvas().image().pixel(5, 7), 0xFF000000u | testing_support::patternColour(5, 7));
  EXPECT_EQ(window.图标画板2->canvas().image().pixel(20, 9), 0xFF000000u | testing_support::patternColour(20, 9));
  dialogs.files = {std::nullopt};
  window.保存->click();
  // The suggested name follows the shown picture, icon-64, not the first one chosen.
  EXPECT_EQ(dialogs.fileRequests.back().fileName, QStringLiteral("icon-64.ico")) << "named after the picture shown";

  // A classic format counts nothing and converts the picture shown.
  window.单选框2->click();
  EXPECT_FALSE(window.图片数->isVisible());
  window.转换->click();
  icon::Bytes blue;
  for (int i = 0; i < 32 * 32; ++i) blue.insert(blue.end(), {0xC0, 0x60, 0x30, 0xFF});
  EXPECT_EQ(converted(32).bgra, blue);
  dialogs.files = {small};
  window.选择图片->click();
  // A classic format asks for a single file, and that file replaces the whole list.
  EXPECT_EQ(dialogs.fileRequests.back().kind, toolkit::FileDialogKind::open);
  EXPECT_EQ(document.pictures.size(), 1u);

  // 网站图标 counts the picture taken in the classic format, and takes a drop of several.
  window.单选框5->click();
  EXPECT_EQ(window.图片数->text(), QStringLiteral("1 张图片"));
  EXPECT_TRUE(dragAndDrop(window.位图画板2, *files({middle, small})));
  EXPECT_EQ(window.图片数->text(), QStringLiteral("2 张图片"));
  window.转换->click();
  ASSERT_TRUE(document.icon);
  EXPECT_TRUE(convert::fitsFormat(*document.icon, convert::Format::favicon));
  EXPECT_EQ(converted(16).bgra, patternPixels(16));
  EXPECT_EQ(converted(32).bgra, patternPixels(32));

  // And a paste of several copied files.
  QGuiApplication::clipboard()->setMimeData(files({small, middle, large}).release());
  paste(window.位图画板1);
  EXPECT_EQ(window.图片数->text(), QStringLiteral("3 张图片"));
  // No prompt or warning appeared anywhere in this test.
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, OneFileThatIsNoPictureRefusesTheWholeChoiceAndTheEarlierPicturesStay) {
  const QString small = writePicture("a.bmp", testing_support::bmp24(16, 16, testing_support::patternColour));
  const QString middle = writePicture("b.bmp", testing_support::bmp24(32, 32, testing_support::patternColour));
  const QString text = writePicture("notes.png", {'h', 'i'});
  window.单选框4->click();
  // Three answers for three clicks: two pictures, then a list holding a non-picture, then a
  // cancel.
  dialogs.fileLists = {QStringList{small, middle}, QStringList{middle, text}, std::nullopt};
  window.选择图片->click();
  window.选择图片->click();
  window.选择图片->click();  // cancelled
  EXPECT_EQ(warnings(), std::vector<QString>{QStringLiteral("无法识别的图像文件！")});
  // The refused choice and the cancel leave the first two pictures in place, in their order.
  ASSERT_EQ(document.pictures.size(), 2u);
  EXPECT_EQ(document.pictures[0].bytes, toolkit::readWholeFile(small));
  EXPECT_EQ(window.图片数->text(), QStringLiteral("2 张图片"));
}

TEST_F(MainWindowTest, AConversionThatFailsSaysWhyAndLeavesNoIconToSave) {
  // A panorama read for the previews at an eighth of its size; 多尺寸 needs
  // it read at half its size, wider than any picture the readers allocate.
  const QString panorama = writePicture("panorama.jpg", bench_inputs::photoLikeJpeg(32800, 1352, 30));
  const QString small = writePicture("a.bmp", testing_support::bmp24(16, 16, testing_support::patternColour));
  // An icon exists before the failure, so the test can show that it is discarded.
  choose(window.单选框1, {small});
  window.转换->click();
  ASSERT_TRUE(document.icon);
  choose(window.单选框1, {panorama});
  ASSERT_FALSE(document.pictures.empty()) << "the panorama was not taken";
  // The panorama was taken for the preview under 单选框1; converting it in 多尺寸 is what fails.
  window.单选框4->click();
  window.show();
  window.转换->click();
  EXPECT_EQ(warnings(), std::vector<QString>{QStringLiteral("无法重新读取图像文件，请重新选择图片！")});
  EXPECT_FALSE(document.icon) << "the icon of the earlier picture is not left to be saved";
  EXPECT_FALSE(window.图标画板1->isVisible());
  window.保存->click();
  EXPECT_EQ(warnings().back(), QStringLiteral("输出图标为空，不能被保存！"));
}

TEST_F(MainWindowTest, OpensCentredForTheSizeItHas) {
  window.open();
  ASSERT_EQ(window.screen()->geometry(), QRect(0, 0, 1024, 768)) << "the test's screen is not the one main() set up";
  // Worked numbers: on the 1024x768 screen without frames, (1024 − 334) / 2 = 345 and (768 − 280)
  // / 2 = 244.
  EXPECT_EQ(window.frameGeometry(), QRect(345, 244, 334, 280));
}

TEST_F(MainWindowTest, PastedImageDataIsTakenAsPngAndConvertsExactly) {
  window.单选框3->click();
  QGuiApplication::clipboard()->setImage(testing_support::patternImage(16));
  paste(window.位图画板1);
  QGuiApplication::clipboard()->setImage(testing_support::patternImage(32));
  paste(window.位图画板2);
  // The 8-byte signature every PNG file begins with.
  const icon::Bytes pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Image data pasted into either preview is stored as PNG bytes.
  for (const icon::Bytes& bytes : {firstPreview(), document.second.bytes}) {
    ASSERT_GE(bytes.size(), pngSignature.size());
    EXPECT_TRUE(std::equal(pngSignature.begin(), pngSignature.end(), bytes.begin()));
  }
  window.转换->click();
  EXPECT_EQ(document.icon, (icon::Icon{{classicPattern(16), classicPattern(32)}}));

  window.单选框2->click();
  // In a one-picture format, a paste with the pointer over 位图画板2 still fills the first preview.
  QGuiApplication::clipboard()->setImage(testing_support::patternImage(40));
  paste(window.位图画板2);
  EXPECT_EQ(toolkit::decodePicture(firstPreview())->size(), QSize(40, 40))
      << "one picture formats paste into the first preview wherever the pointer is";
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, ACopiedFileIsPastedAsItsBytes) {
  const QString large = writePicture("b.bmp", testing_support::bmp24(32, 32, testing_support::patternColour));
  window.单选框2->click();
  QGuiApplication::clipboard()->setMimeData(files({large}).release());
  // The pointer is over a button, not a preview; a one-picture format still takes the copied file,
  // byte for byte.
  paste(window.转换);
  EXPECT_EQ(firstPreview(), toolkit::readWholeFile(large));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, PasteRefusals) {
  const QString good = writePicture("a.bmp", testing_support::bmp24(16, 16, testing_support::patternColour));
  const QString text = writePicture("notes.bmp", {'h', 'i'});
  QClipboard* clipboard = QGuiApplication::clipboard();

  clipboard->setMimeData(files({good}).release());
  // Before a format is set, a paste is refused and nothing is taken.
  paste(window.位图画板1);
  EXPECT_TRUE(document.pictures.empty());

  window.单选框1->click();
  // The clipboard still holds the good file from above, and with a format set it is taken.
  paste(window.位图画板1);
  clipboard->setMimeData(files({text}).release());
  paste(window.位图画板1);
  // Plain text, an empty clipboard and a web URL each raise the same no-image warning.
  clipboard->setText(QStringLiteral("not a picture"));
  paste(window.位图画板1);
  clipboard->clear();
  paste(window.位图画板1);
  auto web = std::make_unique<QMimeData>();
  web->setUrls({QUrl(QStringLiteral("https://example.org/a.bmp"))});
  clipboard->setMimeData(web.release());
  paste(window.位图画板1);

  EXPECT_EQ(warnings(), (std::vector<QString>{QStringLiteral("请先设置图标格式!"), QStringLiteral("无法识别的图像文件！"),
                                              QStringLiteral("剪贴板中没有图像！"), QStringLiteral("剪贴板中没有图像！"),
                                              QStringLiteral("剪贴板中没有图像！")}));
  // Exactly five boxes in all, so no other message was shown along the way.
  EXPECT_EQ(dialogs.messages.size(), 5u) << "each as a warning titled 警告";
  EXPECT_EQ(firstPreview(), toolkit::readWholeFile(good));
}

TEST(QtDialogs, FileDialogsOpenInTheFolderGivenWithTheNameGiven) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid()) << "no temporary folder";
  ASSERT_TRUE(toolkit::writeWholeFile(dir.filePath(QStringLiteral("photo.bmp")), {'B', 'M'}));
  const toolkit::FileRequest requests[] = {
      {toolkit::FileDialogKind::open, QStringLiteral("图像文件|*.bmp"), dir.path(), QStringLiteral("photo.bmp"), {}},
      {toolkit::FileDialogKind::save, QStringLiteral("图标文件|*.ico"), dir.path(), QStringLiteral("photo.ico"),
       QStringLiteral("ico")},
  };
  for (const toolkit::FileRequest& request : requests) {
    SCOPED_TRACE(request.fileName.toStdString());
    QString folderShown;
    // singleShot(0) runs once the dialog's modal loop is processing events, so activeModalWidget
    // is the file dialog. It is armed anew for each request.
    QTimer::singleShot(0, [&] {
      auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!shown) return;
      folderShown = shown->directory().absolutePath();
      // Accepted elsewhere, the dialog would stop at its own "file not found" box.
      if (folderShown == dir.path()) static_cast<QDialog*>(shown)->accept();  // the name as proposed
      // Rejecting when still visible makes chooseFile return even if accepting did not close the
      // dialog.
      if (shown->isVisible()) shown->reject();
    });
    toolkit::QtDialogs dialogs;
    const auto chosen = dialogs.chooseFile(request);
    ASSERT_FALSE(folderShown.isEmpty()) << "no file dialog was shown";
    EXPECT_EQ(folderShown.toStdString(), dir.path().toStdString());
    // The result is the proposed name joined to the given folder.
    EXPECT_EQ(chosen.value_or(QString()).toStdString(), dir.filePath(request.fileName).toStdString());
  }
}

TEST(QtDialogs, AnOpenDialogForSeveralFilesReturnsEveryFileChosen) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid()) << "no temporary folder";
  for (const char* name : {"icon-16.png", "icon-32.png"})
    ASSERT_TRUE(toolkit::writeWholeFile(dir.filePath(QString::fromUtf8(name)), {'P'}));
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    shown = true;
    // A request of kind openSeveral opens a dialog that lets several existing files be chosen.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    static_cast<QDialog*>(dialog)->accept();  // the two names as proposed
    if (dialog->isVisible()) dialog->reject();
  });
  toolkit::QtDialogs dialogs;
  const auto chosen = dialogs.chooseFiles({toolkit::FileDialogKind::openSeveral, QStringLiteral("图像文件|*.png"),
                                           dir.path(), QStringLiteral("\"icon-16.png\" \"icon-32.png\""), {}});
  ASSERT_TRUE(shown) << "no file dialog was shown";
  EXPECT_EQ(chosen.value_or(QStringList()),
            (QStringList{dir.filePath(QStringLiteral("icon-16.png")), dir.filePath(QStringLiteral("icon-32.png"))}));
}

TEST(QtDialogs, MessageBoxesSpeakChineseAndReportTheButtonPressed) {
  struct Case {
    toolkit::MessageKind kind;
    QMessageBox::Icon icon;
    QStringList buttons;
    const char* press;
    toolkit::Answer answer;
  };
  const Case cases[] = {
      {toolkit::MessageKind::warningOk, QMessageBox::Warning, {QStringLiteral("确定")}, "确定", toolkit::Answer::ok},
      {toolkit::MessageKind::informationOk, QMessageBox::Information, {QStringLiteral("确定")}, "确定",
       toolkit::Answer::ok},
      {toolkit::MessageKind::informationYesNo, QMessageBox::Information, {QStringLiteral("是"), QStringLiteral("否")},
       "是", toolkit::Answer::yes},
      {toolkit::MessageKind::informationYesNo, QMessageBox::Information, {QStringLiteral("是"), QStringLiteral("否")},
       "否", toolkit::Answer::no},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    QStringList buttons;
    toolkit::QtDialogs dialogs;
    toolkit::Answer answer{};
    // A box that does not come up fails at once; one without the button is
    // closed all the same.
    const testing_support::ModalRun run = testing_support::runModal<QMessageBox>(
        "the message box",
        [&] { answer = dialogs.messageBox(QStringLiteral("正文"), c.kind, QStringLiteral("标题")); },
        [&](QMessageBox& shown) {
          EXPECT_EQ(shown.icon(), c.icon);
          EXPECT_EQ(shown.windowTitle(), QStringLiteral("标题"));
          EXPECT_EQ(shown.text(), QStringLiteral("正文"));
          for (QAbstractButton* button : shown.buttons()) {
            // The keyboard mnemonic aside: "是(&Y)" reads 是.
            buttons << button->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
            if (buttons.back() == QString::fromUtf8(c.press)) button->click();
          }
        });
    ASSERT_TRUE(run.opened) << "no message box was shown";
    // Both lists are sorted, so only which buttons appear is compared, not their order.
    buttons.sort();
    QStringList want = c.buttons;
    want.sort();
    EXPECT_EQ(buttons, want) << "Qt's own texts are translated";
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(ModalDriving, AWindowThatDoesNotComeUpFailsTheTestInsteadOfHanging) {
  // Another modal window runs instead of the one waited for: it is closed,
  // so the call that opened it returns.
  QDialog other;
  testing_support::ModalRun run;
  // EXPECT_NONFATAL_FAILURE checks that runModal reports this message, and keeps that failure from
  // failing this test.
  EXPECT_NONFATAL_FAILURE(run = testing_support::runModal<QMessageBox>(
                              "the message box", [&] { other.exec(); }, [](QMessageBox&) {}),
                          "the message box did not open");
  EXPECT_FALSE(run.opened);
  // The other dialog was closed, which is why exec() returned.
  EXPECT_FALSE(other.isVisible());
}

TEST_F(MainWindowTest, AFileLargerThanAnyPictureIsRefusedUnread) {
  icon::Bytes padded = testing_support::bmp24(16, 16, testing_support::patternColour);
  padded.resize(padded.size() + 1024);
  // A file with 1024 bytes past the end of its picture is still taken whole.
  choose(window.单选框1, {writePicture("padded.bmp", padded)});
  ASSERT_EQ(firstPreview(), padded) << "bytes past the picture are no reason to refuse";

  // The same kind of file, sparse, one byte longer than any picture file.
  QFile huge(writePicture("huge.bmp", testing_support::bmp24(16, 16, [](int, int) { return 0xFF0000u; })));
  // The file is grown to one byte past largestPictureFile; it is refused by its size, without
  // being read.
  ASSERT_TRUE(huge.resize(static_cast<qint64>(toolkit::largestPictureFile) + 1));
  dialogs.files = {huge.fileName()};
  window.选择图片->click();
  EXPECT_EQ(warnings(), std::vector<QString>{QStringLiteral("无法识别的图像文件！")});
  EXPECT_EQ(firstPreview(), padded);
}

TEST_F(MainWindowTest, ClearEmptiesPreviewsIconsAndState) {
  choose(window.单选框1, {writePicture("a.bmp", testing_support::bmp24(16, 16, testing_support::patternColour))});
  window.show();
  window.转换->click();
  window.清除->click();
  EXPECT_FALSE(document.icon);
  EXPECT_TRUE(document.pictures.empty());
  EXPECT_EQ(window.位图画板1->canvas().decodedPicture(), nullptr);
  EXPECT_FALSE(window.标签1->isVisible());
  // The icon canvas stays visible after clearing and shows defaultColour.
  EXPECT_TRUE(window.图标画板1->isVisible());
  EXPECT_EQ(window.图标画板1->canvas().image().pixel(3, 3), toolkit::defaultColour().rgb());
}

TEST_F(MainWindowTest, ExitButtonEndsWithCodeZeroAndEscClosesTheWindow) {
  window.退出->click();
  EXPECT_EQ(exitCodes, std::vector<int>{0});
  window.open();
  ASSERT_TRUE(window.isVisible());
  // Escape hides the opened window.
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace

int main(int argc, char** argv) {
  // A screen of 1024x768 without window frames, as under Xvfb with no window manager.
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QUORVEL_SCREEN_CONFIG);
  QApplication application(argc, argv);
  // Started only after QApplication exists.
  toolkit::startToolkit();
  // Called after QApplication, which removes Qt's own options from argv first, so Google Test sees
  // only its own.
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
