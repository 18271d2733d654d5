#pragma once
// The radar chart of technology codes by year (CHT024).

#include "main/views/CRadarView.h"

class CEntTAView : public orbinal::views::CRadarView {
    Q_OBJECT
public:
    CEntTAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
