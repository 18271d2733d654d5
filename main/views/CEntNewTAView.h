#pragma once
// The entry map of the subject's technologies (CHT020), new-entry or entry-period.

#include "main/views/CEntryMapView.h"

class CEntNewTAView : public orbinal::views::CEntryMapView {
    Q_OBJECT
public:
    CEntNewTAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
