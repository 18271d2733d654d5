/*
 * Turns Qt's scroll bar signals into Change and Scroll. Changes made by code are muted through
 * m_quiet and then announced by a direct emit, so Change comes once and a handler's exception
 * reaches the calling code, while user actions go through runUserHandler.
 */
#include "platform/forms/HScrollBar.h"

#include <algorithm>

namespace velt::forms {

HScrollBar::HScrollBar(QWidget* parent) : Control<QScrollBar>(Qt::Horizontal, parent) {
    setTracking(false);  // Value changes when the drag ends; Scroll reports the drag
    setSingleStep(1);
    setPageStep(1);
    applyRange();
    connect(this, &QScrollBar::valueChanged, this, [this](int) {
        if (m_quiet == 0) runUserHandler([this] { emit Change(); });
    });
    connect(this, &QScrollBar::sliderMoved, this, [this](int) {
        if (m_quiet == 0) runUserHandler([this] { emit Scroll(); });
    });
}

int HScrollBar::Value() const {
    // With tracking off, value() stays at the old place until the thumb is released.
    return isSliderDown() ? sliderPosition() : value();
}

void HScrollBar::applyRange() {
    const int before = value();
    ++m_quiet;
    setInvertedAppearance(m_min > m_max);
    // Qt needs the lower bound first. Value is clamped here: at 50, setMax(20) with Min 0 moves it
    // to 20 and raises Change.
    setRange(std::min(m_min, m_max), std::max(m_min, m_max));
    --m_quiet;
    if (value() != before) emit Change();
}

void HScrollBar::setMin(int min) {
    m_min = min;
    applyRange();
}

void HScrollBar::setMax(int max) {
    m_max = max;
    applyRange();
}

void HScrollBar::setValue(int value) {
    if (value < std::min(m_min, m_max) || value > std::max(m_min, m_max))
        throw FormsError(kErrInvalidValue, "invalid property value: Value out of Min..Max");
    if (value == this->value()) return;
    ++m_quiet;
    QScrollBar::setValue(value);
    --m_quiet;
    emit Change();
}

}  // namespace velt::forms
