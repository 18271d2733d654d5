#pragma once
// The radar chart of applicants by year (CHT021).

#include "main/views/CRadarView.h"

class CEntNAView : public orbinal::views::CRadarView {
    Q_OBJECT
public:
    CEntNAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
