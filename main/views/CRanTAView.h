#pragma once
// The ranking of technology codes (CHT004).

#include "main/views/CRankingView.h"

class CRanTAView : public orbinal::views::CRankingView {
    Q_OBJECT
public:
    CRanTAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
