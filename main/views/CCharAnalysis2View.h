#pragma once
// The ranking of inventors (CHT002).

#include "main/views/CRankingView.h"

class CCharAnalysis2View : public orbinal::views::CRankingView {
    Q_OBJECT
public:
    CCharAnalysis2View(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
