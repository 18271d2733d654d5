#pragma once
// The time series: how counts of the subject's patents develop over the
// years, drawn as bars of each year's count or, while the check box 1068
// "누적여부" is ticked, as areas of running totals (restarting at 0 for every
// item). Two layouts of chart table:
//   multi-series (CHT011-CHT014): row 0 the years from column 1, column 0 the
//     items from row 1, counts in between; a series per item, a point per
//     year; the snapshot's corner is empty;
//   one series (CHT010, CHT015, CHT016): row 0 the years from column 0, row 1
//     their counts; rows from 2 up stand in the snapshot but are not drawn.
// Toggling redraws from the arrays only: the table is not read again and the
// snapshot and the picture in the chart folder stay as they were at opening.

#include "main/views/CChartFxView.h"

#include <vector>

class QCheckBox;

namespace orbinal::views {

class CTimeSeriesView : public CChartFxView {
    Q_OBJECT
public:
    // What differs between the seven views.
    struct Member {
        QString chartId;
        bool multiSeries = true;
        int valueTitle = 0;          // value axis title per year (text table position)
        bool indexedOptions = false;  // SetIndexedOption (4, 25) and (14, 25) per year
        int formWidth = 364;
        QSize checkBox{56, 11};
        int chartTop = 21;
    };

    int m_bCumulative = 0;  // 1 while the running totals are shown
    QCheckBox* m_checkCumulative = nullptr;  // 1068
    const bool m_bMultiSeries;
    // Multi-series.
    int m_nColCount = 0;  // C, the year columns
    int m_nRowCount = 0;  // R, the items
    std::vector<QString> m_pRowHeads;            // by row 1..R
    std::vector<QString> m_pColHeads;            // by column 1..C
    std::vector<std::vector<int>> m_ppValues;    // [row - 1][col - 1]
    // One series.
    int m_nLastCol = -1;                // N; -1 for an empty table
    std::vector<QString> m_pItemTexts;  // years by column 0..N
    std::vector<int> m_pCounts;         // counts by column 0..N
    double m_dMaxValue = 0;             // the largest value the last drawing plotted

public slots:
    // The click of 1068: per-year counts <-> running totals.
    void OnToggleCumulative();

protected:
    CTimeSeriesView(ViewContext& context, int nIndex, const Member& member, QWidget* parent);

    void PrepareView() override;
    void LoadChartData() override;
    void FillChart() override;
    void FillCumulativeChart();

private:
    // Series and points of the drawing, and a count.
    int Series() const;
    int Points() const;
    int CountAt(int series, int point) const;
    void SetLabels();

    Member m_member;
};

}  // namespace orbinal::views
