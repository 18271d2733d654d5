#pragma once
#include "platform/forms/Control.h"

#include <QImage>

#include <string>

namespace velt::forms {

// A picture as form code holds it (the result of LoadPicture).
class StdPicture {
public:
    StdPicture() = default;
    explicit StdPicture(QImage image) : m_image(std::move(image)) {}
    bool isNull() const { return m_image.isNull(); }
    // Size in pixels.
    int pixelWidth() const { return m_image.width(); }
    int pixelHeight() const { return m_image.height(); }
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

// Loads a picture file (any format Qt reads: BMP, PNG, JPEG, GIF, ...; the
// format is told by the content, not the extension). An empty path gives
// the empty picture. Throws FormsError 53 when the file does not exist and
// 481 when it is no picture. Any thread.
StdPicture LoadPicture(const std::string& path = {});

// An image control. With Stretch the picture is scaled to fill the control
// exactly (its proportions are not kept); without, the control takes the
// picture's size and shows it unscaled.
class Image : public Control<QWidget> {
    Q_OBJECT
public:
    explicit Image(QWidget* parent = nullptr);

    const StdPicture& Picture() const { return m_picture; }
    void setPicture(const StdPicture& picture);
    bool Stretch() const { return m_stretch; }
    void setStretch(bool stretch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToPicture();

    StdPicture m_picture;
    bool m_stretch = false;
};

}  // namespace velt::forms
