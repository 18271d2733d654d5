/*
 * Runs a QTimer from Enabled and Interval: both setters store their value and call update(), and
 * each timeout raises Timer inside runUserHandler.
 */
#include "platform/forms/TimerControl.h"

#include "platform/forms/FormsRuntime.h"

namespace velt::forms {

TimerControl::TimerControl(QObject* parent) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, [this] { runUserHandler([this] { emit Timer(); }); });
}

void TimerControl::setInterval(int milliseconds) {
    // A negative interval counts as 0, which stops the timer.
    m_interval = milliseconds < 0 ? 0 : milliseconds;
    update();
}

void TimerControl::setEnabled(bool on) {
    m_enabled = on;
    update();
}

void TimerControl::update() {
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);  // restarts the count, as setting Interval does
    else
        m_timer.stop();
}

}  // namespace velt::forms
