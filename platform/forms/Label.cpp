#include "platform/forms/Label.h"

namespace velt::forms {

Label::Label(QWidget* parent) : Control<QLabel>(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QLabel::setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

std::string Label::Caption() const {
    return text().toStdString();
}
void Label::setCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
}

void Label::setAlignment(int alignment) {
    m_alignment = alignment;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment == vbRightJustify) horizontal = Qt::AlignRight;
    if (alignment == vbCenter) horizontal = Qt::AlignHCenter;
    QLabel::setAlignment(horizontal | Qt::AlignTop);
}

}  // namespace velt::forms
