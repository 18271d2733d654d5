#pragma once
// The bubble matrix of inventors by technology codes (CHT031).

#include "main/views/CBubbleMatrixView.h"

class CInvTechView : public orbinal::views::CBubbleMatrixView {
    Q_OBJECT
public:
    CInvTechView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

public slots:
    // The workbook shows the chart as the view shows it now: the picture is
    // written again first.
    void OnSaveExcel() override;
};
