#pragma once
// Answers a real message box as soon as the GUI thread shows one (the check
// runs from a timer, so it also runs inside the box's own event loop).

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>

namespace velt::forms::test {

class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(std::function<void(QMessageBox*)> answer) : m_answer(std::move(answer)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_answered) return;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible()) {
                    m_answered = true;
                    m_answer(box);
                    return;
                }
            }
        });
        m_timer.start(5);
    }
    bool answered() const { return m_answered; }

private:
    std::function<void(QMessageBox*)> m_answer;
    QTimer m_timer;
    bool m_answered = false;
};

// The push button of the box with this caption, or nullptr.
inline QAbstractButton* buttonCaptioned(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == caption) return button;
    return nullptr;
}

}  // namespace velt::forms::test
