/*
 * Passes the caption through to the group box title, converting between UTF-8 std::string and
 * QString.
 */
#include "platform/forms/Frame.h"

namespace velt::forms {

Frame::Frame(QWidget* parent) : Control<QGroupBox>(parent) {}

std::string Frame::Caption() const {
    return title().toStdString();
}
void Frame::setCaption(const std::string& caption) {
    setTitle(QString::fromStdString(caption));
}

}  // namespace velt::forms
