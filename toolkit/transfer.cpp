#include "toolkit/transfer.h"

#include <QBuffer>
#include <QImage>
#include <QUrl>

namespace toolkit {

QStringList localFiles(const QMimeData& data) {
  QStringList paths;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  return paths;
}

icon::Bytes imageDataAsPng(const QMimeData& data) {
  if (!data.hasImage()) return {};
  const QImage image = qvariant_cast<QImage>(data.imageData());
  QByteArray png;
  QBuffer buffer(&png);
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return icon::Bytes(png.begin(), png.end());
}

}  // namespace toolkit
