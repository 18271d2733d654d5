/*
 * Passes Qt's clicked signal on as the form's Click event and keeps the caption as the button's
 * own text.
 */
#include "platform/forms/CommandButton.h"

namespace velt::forms {

CommandButton::CommandButton(QWidget* parent) : Control<QPushButton>(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(true);  // Enter on the focused button clicks it
    // An exception leaving a Click handler stops in runUserHandler, outside Qt's signal code.
    connect(this, &QPushButton::clicked, this, [this] { runUserHandler([this] { emit Click(); }); });
}

std::string CommandButton::Caption() const {
    return text().toStdString();
}
void CommandButton::setCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
}

}  // namespace velt::forms
