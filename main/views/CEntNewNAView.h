#pragma once
// The entry map of the subject's nations (CHT017), new-entry or entry-period.

#include "main/views/CEntryMapView.h"

class CEntNewNAView : public orbinal::views::CEntryMapView {
    Q_OBJECT
public:
    CEntNewNAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
