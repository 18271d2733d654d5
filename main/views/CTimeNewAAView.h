#pragma once
// The time series of the new applicants of each year (CHT015).

#include "main/views/CTimeSeriesView.h"

class CTimeNewAAView : public orbinal::views::CTimeSeriesView {
    Q_OBJECT
public:
    CTimeNewAAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
