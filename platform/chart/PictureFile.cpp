#include "platform/chart/PictureFile.h"

#include "platform/base/FileWriting.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

namespace velt::chart {

QString WritePictureFile(const QImage& image, const QString& path) {
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    if (image.isNull())
        return QStringLiteral("저장할 그림이 없습니다.\n(%1: there is no picture)").arg(path);
    const bool png = path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    // Qt writes a 32-bit image as a 24-bit bitmap without a colour table; an
    // indexed or alpha image would give another layout.
    const QImage picture = png ? image : image.convertToFormat(QImage::Format_RGB32);

    // The picture is made in memory, so that a failure of the file is told
    // by the system's own reason.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, png ? QByteArrayLiteral("png") : QByteArrayLiteral("bmp"));
    if (!writer.write(picture))
        return QStringLiteral("그림을 만들지 못했습니다.\n(%1: %2)").arg(path, writer.errorString());
    if (const velt::FileFailure failure = velt::writeFileWhole(file, std::string_view(bytes.constData(), bytes.size())))
        return QString::fromStdString(failure.reason());
    return {};
}

}  // namespace velt::chart
