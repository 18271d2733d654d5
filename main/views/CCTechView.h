#pragma once
// The technology correlation map (CHT027): codes that occur together, with the
// partner list of a code (its title runs the code and "Technology List"
// together, as the users know it).

#include "main/views/CCorrelationView.h"

class CCTechView : public orbinal::views::CCorrelationView {
    Q_OBJECT
public:
    CCTechView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
