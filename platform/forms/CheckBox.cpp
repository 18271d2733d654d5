/*
 * Makes Click follow each change of the value, whether by the user or by code. A user's click goes
 * through nextCheckState to the stateChanged handler, which emits Click. setValue holds
 * m_settingValue meanwhile to silence that handler and emits Click itself, so one change never
 * gives two.
 */
#include "platform/forms/CheckBox.h"

namespace velt::forms {

CheckBox::CheckBox(QWidget* parent) : Control<QCheckBox>(parent) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QCheckBox::stateChanged, this, [this] {
        if (!m_settingValue) runUserHandler([this] { emit Click(); });
    });
}

std::string CheckBox::Caption() const {
    return text().toStdString();
}
void CheckBox::setCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
}

int CheckBox::Value() const {
    switch (checkState()) {
        case Qt::Checked:
            return vbChecked;
        case Qt::PartiallyChecked:
            return vbGrayed;
        default:
            return vbUnchecked;
    }
}

void CheckBox::setValue(int value) {
    if (value < vbUnchecked || value > vbGrayed)
        throw FormsError(kErrInvalidValue, "invalid property value: CheckBox.Value");
    if (value == Value()) return;
    m_settingValue = true;
    if (value == vbGrayed) setTristate(true);
    setCheckState(value == vbChecked ? Qt::Checked : value == vbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    m_settingValue = false;
    // Emitted after the flag is cleared, so that a handler may call setValue again without its own
    // change being left under the flag.
    emit Click();
}

void CheckBox::nextCheckState() {
    // A click never makes the box grey.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

}  // namespace velt::forms
