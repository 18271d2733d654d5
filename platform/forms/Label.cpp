/*
 * Shows a caption as plain text, or as escaped rich text once a line height is set. From then on
 * text() holds mark-up, so m_caption is the source of the caption.
 */
#include "platform/forms/Label.h"

#include <algorithm>

namespace velt::forms {

Label::Label(QWidget* parent) : Control<QLabel>(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QLabel::setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

std::string Label::Caption() const {
    return m_lineHeight > 0 ? m_caption.toStdString() : text().toStdString();
}
void Label::setCaption(const std::string& caption) {
    m_caption = QString::fromStdString(caption);
    showCaption();
}

void Label::setLineHeight(int pixels) {
    // Takes the caption over while text() is still plain; later calls must not, or the mark-up
    // would become the caption.
    if (m_lineHeight == 0) m_caption = text();
    m_lineHeight = std::max(0, pixels);
    showCaption();
}

void Label::showCaption() {
    if (m_lineHeight <= 0) {
        setTextFormat(Qt::PlainText);
        setText(m_caption);
        return;
    }
    // Qt's text layout spaces lines only in rich text: the caption goes in
    // escaped, its blanks and line breaks kept as written.
    setTextFormat(Qt::RichText);
    // The caption goes in last, so a "%1" inside it is not taken for a placeholder.
    setText(QStringLiteral("<div style=\"white-space: pre-wrap; line-height: %1px\">%2</div>")
                .arg(m_lineHeight)
                .arg(m_caption.toHtmlEscaped()));
}

void Label::setAlignment(int alignment) {
    m_alignment = alignment;
    // Any value other than the two tested aligns left, though Alignment() returns it as given.
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment == vbRightJustify) horizontal = Qt::AlignRight;
    if (alignment == vbCenter) horizontal = Qt::AlignHCenter;
    QLabel::setAlignment(horizontal | Qt::AlignTop);
}

}  // namespace velt::forms
