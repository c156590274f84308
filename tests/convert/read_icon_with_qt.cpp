// Qt's own icon reader (its "ico" image plugin) on a file, for the check that
// compares other programs' readers:
//     read_icon_with_qt <icon.ico>
// For each image, in the file's order, a line "<width> <height>" and then its
// pixels as premultiplied RGBA, 4 bytes each, top row first: Qt keeps icons
// premultiplied.

#include <QGuiApplication>
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <icon.ico>\n", argv[0]);
    return 2;
  }
  QGuiApplication application(argc, argv);
  QImageReader reader(QString::fromLocal8Bit(argv[1]), "ico");
  const int count = reader.imageCount();
  if (count <= 0) {
    std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(reader.errorString()));
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    const QImage image = reader.read().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) {
      std::fprintf(stderr, "%s: image %d: %s\n", argv[1], i, qPrintable(reader.errorString()));
      return 1;
    }
    std::printf("%d %d\n", image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) std::fwrite(image.constScanLine(y), 4, image.width(), stdout);
    reader.jumpToNextImage();
  }
  return 0;
}
