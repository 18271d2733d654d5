#pragma once
// The entry map of the subject's applicants (CHT019), new-entry or entry-period.

#include "main/views/CEntryMapView.h"

class CEntNewAAView : public orbinal::views::CEntryMapView {
    Q_OBJECT
public:
    CEntNewAAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
