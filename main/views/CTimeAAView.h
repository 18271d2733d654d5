#pragma once
// The time series of applicants by year (CHT013).

#include "main/views/CTimeSeriesView.h"

class CTimeAAView : public orbinal::views::CTimeSeriesView {
    Q_OBJECT
public:
    CTimeAAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
