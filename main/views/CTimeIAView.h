#pragma once
// The time series of inventors by year (CHT012).

#include "main/views/CTimeSeriesView.h"

class CTimeIAView : public orbinal::views::CTimeSeriesView {
    Q_OBJECT
public:
    CTimeIAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
