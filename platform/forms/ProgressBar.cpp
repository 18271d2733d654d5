/*
 * Adjusts arguments before handing them to QProgressBar, so that its range stays ordered and a
 * value outside it still moves the bar.
 */
#include "platform/forms/ProgressBar.h"

#include <algorithm>

namespace velt::forms {

ProgressBar::ProgressBar(QWidget* parent) : Control<QProgressBar>(parent) {
    setTextVisible(false);
    setRange(0, 100);
    QProgressBar::setValue(0);
}

void ProgressBar::setMin(int min) {
    // From 0..100, a Min of 150 gives 150..150.
    setRange(min, std::max(min, maximum()));
}
void ProgressBar::setMax(int max) {
    setRange(std::min(minimum(), max), max);
}

void ProgressBar::setValue(int value) {
    // QProgressBar ignores a value outside its range, hence the clamp.
    QProgressBar::setValue(std::clamp(value, minimum(), maximum()));
}

}  // namespace velt::forms
