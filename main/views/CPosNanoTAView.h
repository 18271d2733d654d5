#pragma once
// The detailed technology shares (CHT009): a bar per parent class (the
// table's Main, distinct values in ascending order of their bytes), each
// stacked to 100 % from the counts of that parent's child classes (Sub, Num).
// Every table row is a series with its count on its own parent's bar only, so
// a child class listed under two parents gives two series with one legend
// text. A row with an empty Main belongs to no bar but keeps its legend and
// its column of zeros. The snapshot is parents down, child rows across,
// titled with the chart name alone.

#include "main/views/CChartFxView.h"

#include <vector>

class CPosNanoTAView : public orbinal::views::CChartFxView {
    Q_OBJECT
public:
    CPosNanoTAView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    std::vector<std::vector<int>> m_ppCounts;  // [bar][table row]
    std::vector<QString> m_pSubNames;          // Sub by table row, in reading order
    std::vector<QString> m_pMainNames;         // the bars
    int m_nRows = 0;
    int m_nMains = 0;

protected:
    void LoadChartData() override;
    void FillChart() override;

private:
    struct Row {
        QString main, sub;
        long num;
    };
    // The set's rows sorted by Main as the database's "Main ASC" sorts them
    // (by their bytes); false after a message when the set cannot be read.
    bool ReadRows(std::vector<Row>& rows);
    // The distinct Main values: a bar starts wherever Main changes.
    void LoadMainList(const std::vector<Row>& rows);
};
