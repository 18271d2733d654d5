#pragma once
// The rankings (nations CHT001, inventors CHT002, applicants CHT003,
// technologies CHT004): one series, a point per column of the chart table in
// the builder's order; row 0 names the item, row 1 holds its count. The
// value axis carries the item word, the category axis "건수". A table row
// numbered 2 or more is not drawn but stands in the snapshot.

#include "main/views/CChartFxView.h"

#include <vector>

namespace orbinal::views {

class CRankingView : public CChartFxView {
    Q_OBJECT
public:
    int m_nLastCol = -1;                // the largest column; -1 for an empty table
    std::vector<QString> m_pItemTexts;  // row 0 by column
    std::vector<int> m_pCounts;         // row 1 by column (0 where the table has none)
    double m_dMaxValue = 0;             // the largest count drawn

    // The form of a ranking view (dialog units): its size, the chart, the
    // review label and edit, the two labels and the two texts.
    struct Form {
        QSize size;
        QRect chart, reviewLabel, review, filterLabel, conditionLabel, filter, condition;
    };

protected:
    // itemWord: position of the item word in the frame's text table.
    CRankingView(ViewContext& context, int nIndex, const QString& chartId, const Form& form, int itemWord,
                 QWidget* parent);
    // A view of the same table drawn in another design (the share pies).
    CRankingView(ViewContext& context, int nIndex, const QString& chartId, const Form& form,
                 const velt::chart::ChartDesign& design, QWidget* parent);

    void LoadChartData() override;
    void FillChart() override;

private:
    int m_nItemWord;
};

// The chart forms' layout without a caption 1089 (the chart draws its title).
FormLayout ChartForm(QSize size, const QRect& chart, const QRect& reviewLabel, const QRect& review,
                     const QRect& filterLabel, const QRect& conditionLabel, const QRect& filter,
                     const QRect& condition);

}  // namespace orbinal::views
