#include "platform/forms/OptionButton.h"

namespace velt::forms {

OptionButton::OptionButton(QWidget* parent) : Control<QRadioButton>(parent) {
    // The group is kept here: Qt's exclusive buttons cannot all be cleared.
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
}

std::string OptionButton::Caption() const {
    return text().toStdString();
}
void OptionButton::setCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
}

void OptionButton::choose() {
    if (QWidget* container = parentWidget()) {
        for (OptionButton* other : container->findChildren<OptionButton*>(Qt::FindDirectChildrenOnly))
            if (other != this && other->isChecked()) other->setChecked(false);
    }
    setChecked(true);
}

void OptionButton::setValue(bool value) {
    if (!value) {
        setChecked(false);
        return;
    }
    choose();
    emit Click();
}

void OptionButton::nextCheckState() {
    if (isChecked()) return;  // clicking the chosen option changes nothing
    choose();
    runUserHandler([this] { emit Click(); });
}

}  // namespace velt::forms
