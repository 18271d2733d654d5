#pragma once
// The bubble matrix of applicants by technology codes (CHT032).

#include "main/views/CBubbleMatrixView.h"

class CAppTechView : public orbinal::views::CBubbleMatrixView {
    Q_OBJECT
public:
    CAppTechView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

};
