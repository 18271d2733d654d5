#pragma once
#include "platform/forms/Control.h"

#include <QPushButton>

namespace velt::forms {

// A command button. It takes the focus when pressed, so the LostFocus of the
// control that had the focus runs before the button's Click. Enter or Space
// on the focused button clicks it.
class CommandButton : public Control<QPushButton> {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr);

    std::string Caption() const;
    void setCaption(const std::string& caption);

signals:
    void Click();
    void GotFocus();
    void LostFocus();

protected:
    void vbGotFocus() override { emit GotFocus(); }
    void vbLostFocus() override { emit LostFocus(); }
};

}  // namespace velt::forms
