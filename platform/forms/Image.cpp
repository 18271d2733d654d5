/*
 * Loads pictures and paints them in a control. Both setters run fitToPicture before asking for a
 * repaint, so an unstretched control has the picture's size when it is drawn.
 */
#include "platform/forms/Image.h"

#include <QImageReader>
#include <QPainter>

#include <filesystem>

namespace velt::forms {

StdPicture LoadPicture(const std::string& path) {
    if (path.empty()) return {};
    std::error_code ec;
    // The error code overload does not throw, so a failed lookup, like a directory, ends as error
    // 53.
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec))
        throw FormsError(kErrFileNotFound, "file not found: " + path);
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) throw FormsError(kErrInvalidPicture, "invalid picture: " + path);
    return StdPicture(std::move(image));
}

Image::Image(QWidget* parent) : Control<QWidget>(parent) {}

void Image::setPicture(const StdPicture& picture) {
    m_picture = picture;
    fitToPicture();
    update();
}

void Image::setStretch(bool stretch) {
    m_stretch = stretch;
    fitToPicture();
    update();
}

void Image::fitToPicture() {
    // Only the size changes; kKeep holds the position. An empty picture leaves the control as it
    // was. At 15 twips per pixel, 100 by 50 pixels become 1500 by 750 twips.
    if (!m_stretch && !m_picture.isNull())
        Move(kKeep, kKeep, pixelsToTwips(m_picture.pixelWidth()), pixelsToTwips(m_picture.pixelHeight()));
}

void Image::paintEvent(QPaintEvent*) {
    if (m_picture.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_stretch)
        painter.drawImage(rect(), m_picture.image());
    else
        painter.drawImage(QPoint(0, 0), m_picture.image());
}

}  // namespace velt::forms
