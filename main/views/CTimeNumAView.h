#pragma once
// The time series of the yearly application counts (CHT010).

#include "main/views/CTimeSeriesView.h"

class CTimeNumAView : public orbinal::views::CTimeSeriesView {
    Q_OBJECT
public:
    CTimeNumAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
