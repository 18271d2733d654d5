#pragma once
// The entry map of the subject's inventors (CHT018), new-entry or entry-period.

#include "main/views/CEntryMapView.h"

class CEntNewIAView : public orbinal::views::CEntryMapView {
    Q_OBJECT
public:
    CEntNewIAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
