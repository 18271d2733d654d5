#pragma once
// The time series of nations by year (CHT011).

#include "main/views/CTimeSeriesView.h"

class CTimeNAView : public orbinal::views::CTimeSeriesView {
    Q_OBJECT
public:
    CTimeNAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
