#pragma once
// The time series of technology codes by year (CHT014).

#include "main/views/CTimeSeriesView.h"

class CTimeTAView : public orbinal::views::CTimeSeriesView {
    Q_OBJECT
public:
    CTimeTAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
