#pragma once
// The share pies (countries CHT005, inventors CHT006, applicants CHT007,
// technologies CHT008): a slice per item of the chart table's rows 0 (the
// item) and 1 (its count), in the order the condition dialog wrote them, the
// last item "기타" when the items not chosen have counts. The pie shows the
// shares; the view computes no percentage. Rows from 2 up stand in the
// snapshot only.

#include "main/views/CRankingView.h"

namespace orbinal::views {

class CShareView : public CRankingView {
    Q_OBJECT
protected:
    // storedTitle: the title of the chart's stored design (replaced by the
    // chart name when the chart is filled).
    CShareView(ViewContext& context, int nIndex, const QString& chartId, const QString& storedTitle, QWidget* parent);

    void FillChart() override;
};

}  // namespace orbinal::views
