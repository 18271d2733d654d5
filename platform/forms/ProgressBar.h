#pragma once
#include "platform/forms/Control.h"

#include <QProgressBar>

namespace velt::forms {

// A progress bar without text. Value is kept within Min..Max: a value
// outside is shown at the nearer end (the control's position is clamped, as
// the platform's bar clamps it). Raising Min above Max moves Max with it and
// the reverse.
class ProgressBar : public Control<QProgressBar> {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Value() const { return value(); }
    void setMin(int min);
    void setMax(int max);
    void setValue(int value);
};

}  // namespace velt::forms
