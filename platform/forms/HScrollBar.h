#pragma once
#include "platform/forms/Control.h"

#include <QScrollBar>

namespace velt::forms {

// A horizontal scroll bar. New bars have Min 0, Max 32767, Value 0,
// SmallChange 1, LargeChange 1. Min may exceed Max; the bar then runs
// reversed, Min at the right. Value stays within the range: changing Min or
// Max moves it in.
//
// Events:
//  - Change: Value changed, by the arrows, the track, the end of a drag, or
//    code (setValue, or a range change that moved it).
//  - Scroll: the thumb is being dragged; Value reads the thumb's place.
// Setting Value outside the range throws FormsError 380.
class HScrollBar : public Control<QScrollBar> {
    Q_OBJECT
public:
    explicit HScrollBar(QWidget* parent = nullptr);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Value() const;
    int SmallChange() const { return singleStep(); }
    int LargeChange() const { return pageStep(); }
    void setMin(int min);
    void setMax(int max);
    void setValue(int value);
    void setSmallChange(int change) { setSingleStep(change); }
    void setLargeChange(int change) { setPageStep(change); }

signals:
    void Change();
    void Scroll();
    void GotFocus();
    void LostFocus();

protected:
    void vbGotFocus() override { emit GotFocus(); }
    void vbLostFocus() override { emit LostFocus(); }

private:
    void applyRange();

    int m_min = 0;
    int m_max = 32767;
    int m_quiet = 0;
};

}  // namespace velt::forms
