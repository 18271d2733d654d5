#pragma once
// The time series of the new inventors of each year (CHT016).

#include "main/views/CTimeSeriesView.h"

class CTimeNewIAView : public orbinal::views::CTimeSeriesView {
    Q_OBJECT
public:
    CTimeNewIAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
