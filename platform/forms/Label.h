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

private:
    int m_alignment = vbLeftJustify;
};

}  // namespace velt::forms
