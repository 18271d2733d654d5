#pragma once
#include "platform/forms/Control.h"

#include <QCheckBox>

namespace velt::forms {

// A check box. Value is vbUnchecked (0), vbChecked (1) or vbGrayed (2).
// Click fires whenever Value changes: by the user's click (which turns 0 or
// 2 into 1 and 1 into 0) and by setting Value from code; setting the value
// it already has fires nothing.
class CheckBox : public Control<QCheckBox> {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);

    std::string Caption() const;
    void setCaption(const std::string& caption);
    int Value() const;
    void setValue(int value);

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
    bool m_settingValue = false;
};

}  // namespace velt::forms
