#include "platform/chart/PictureFile.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace velt::chart {

QString WritePictureFile(const QImage& image, const QString& path) {
    if (image.isNull()) return QStringLiteral("cannot write %1: there is no picture").arg(path);
    const bool png = path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    // Qt writes a 32-bit image as a 24-bit bitmap without a colour table; an
    // indexed or alpha image would give another layout.
    const QImage picture = png ? image : image.convertToFormat(QImage::Format_RGB32);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    QImageWriter writer(&file, png ? QByteArrayLiteral("png") : QByteArrayLiteral("bmp"));
    if (!writer.write(picture)) {
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
    }
    if (!file.commit()) return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

}  // namespace velt::chart
