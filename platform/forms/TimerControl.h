#pragma once
#include <QObject>
#include <QTimer>

namespace velt::forms {

// The Timer control of form code (a class cannot carry a member named after
// itself, hence the name; its event is Timer()). It raises Timer every
// Interval milliseconds while Enabled and Interval > 0. Enabled is on for a
// new control, as on the original platform; Interval is 0. Unloading the
// form that owns it switches it off. GUI thread.
class TimerControl : public QObject {
    Q_OBJECT
public:
    explicit TimerControl(QObject* parent = nullptr);

    int Interval() const { return m_interval; }
    void setInterval(int milliseconds);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on);
    // The underlying timer runs (Enabled and Interval > 0).
    bool Running() const { return m_timer.isActive(); }

signals:
    void Timer();

private:
    void update();

    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = true;
};

}  // namespace velt::forms
