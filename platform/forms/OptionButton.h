#pragma once
#include "platform/forms/Control.h"

#include <QRadioButton>

namespace velt::forms {

// An option button. Option buttons in the same container (the form, a frame)
// are one group: choosing one clears the others. Value may also be cleared
// from code, leaving no button of the group chosen.
//
// Click fires when the user chooses an option that was not chosen, and every
// time code sets Value to true (also when it was already true), as on the
// original platform. Setting Value to false fires nothing; the buttons
// cleared by choosing another fire nothing.
class OptionButton : public Control<QRadioButton> {
    Q_OBJECT
public:
    explicit OptionButton(QWidget* parent = nullptr);

    std::string Caption() const;
    void setCaption(const std::string& caption);
    bool Value() const { return isChecked(); }
    void setValue(bool value);

signals:
    void Click();
    void GotFocus();
    void LostFocus();

protected:
    void vbGotFocus() override { emit GotFocus(); }
    void vbLostFocus() override { emit LostFocus(); }
    void nextCheckState() override;
    // The whole control takes the click, not only its box and caption.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void choose();
};

}  // namespace velt::forms
