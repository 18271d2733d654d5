#pragma once
// The core patents (CHT029): one grid row per row of the chart table,
// numbered from 1, with the patent number, how many of the subject's patents
// cite it and the citing patents with their applicants. The table is read by
// position through the query helper ("select * from CHT029", its first
// three columns), once, into a list that grows with the rows read.

#include "main/views/CGridView.h"

#include <array>
#include <vector>

class CCoreTechView : public orbinal::views::CGridView {
    Q_OBJECT
public:
    CCoreTechView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    int m_nPatentCount = 0;
    std::vector<std::array<QString, 3>> m_ppRows;

protected:
    // Reads the rows; "Query Error." ("VELT 2.1") when the statement fails,
    // and the view opens with its heads only. The snapshot: the three heads,
    // then the rows (no running number, no picture).
    void LoadChartData() override;
    void FillView() override { FillGrid(); }
    // Four columns (number, patent, count, citing patents) of 700, 2000,
    // 2000 and 5000 twips; an empty table keeps one empty row under the heads.
    void FillGrid();
};
