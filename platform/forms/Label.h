#pragma once
#include "platform/forms/Control.h"

#include <QLabel>

namespace velt::forms {

// A label: plain text (no mark-up), top-left aligned, wrapped at word
// boundaries within its width.
class Label : public Control<QLabel> {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    std::string Caption() const;
    void setCaption(const std::string& caption);
    // vbLeftJustify, vbRightJustify, vbCenter.
    int Alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    // The caption's lines `pixels` apart (0: the font's line spacing). A form
    // whose font draws its letters over its whole line spacing gives its
    // wrapped texts lettersLineHeight(font()). The caption stays plain text.
    void setLineHeight(int pixels);
    int LineHeight() const { return m_lineHeight; }

private:
    void showCaption();

    int m_alignment = vbLeftJustify;
    int m_lineHeight = 0;
    QString m_caption;
};

}  // namespace velt::forms
