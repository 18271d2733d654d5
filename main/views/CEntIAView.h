#pragma once
// The radar chart of applicants by nation (CHT022).

#include "main/views/CRadarView.h"

class CEntIAView : public orbinal::views::CRadarView {
    Q_OBJECT
public:
    CEntIAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
