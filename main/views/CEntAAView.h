#pragma once
// The radar chart of applicants by technology (CHT023).

#include "main/views/CRadarView.h"

class CEntAAView : public orbinal::views::CRadarView {
    Q_OBJECT
public:
    CEntAAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
