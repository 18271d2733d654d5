#pragma once
// The ranking of applicants (CHT003).

#include "main/views/CRankingView.h"

class RanAAView : public orbinal::views::CRankingView {
    Q_OBJECT
public:
    RanAAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
