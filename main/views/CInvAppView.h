#pragma once
// The bubble matrix of inventors by applicants (CHT030).

#include "main/views/CBubbleMatrixView.h"

class CInvAppView : public orbinal::views::CBubbleMatrixView {
    Q_OBJECT
public:
    CInvAppView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

};
