#pragma once
// What the views drawn with the charting control (control 1012) share beyond
// the view frame: the control and its chart interface, the chart picture
// exported from the chart as it is drawn, the report page's picture taken
// from the chart as it is shown at that moment (after a swap or a toggle it
// differs from the picture in the chart folder), and the reading of counts.
//
// FillView() runs FillChart(), which the families give.

#include "main/views/CChartFormView.h"
#include "platform/chart/Chart.h"

namespace velt::chart {
class CChartFX1;
}

namespace orbinal::views {

class CChartFxView : public CChartFormView {
    Q_OBJECT
public:
    velt::chart::CChartFX1* m_wndChart = nullptr;  // 1012
    velt::chart::ChartPtr m_pChart;               // the control's chart interface

    // The count at the start of a cell's text: blanks and a sign allowed,
    // digits up to the first other character, 0 without digits.
    static int CountOf(const QString& text);

protected:
    // The chart design is the form's stored design (kind, stacking).
    CChartFxView(ViewContext& context, int nIndex, ChartViewSpec spec, const velt::chart::ChartDesign& design,
                 QWidget* parent);

    virtual void FillChart() = 0;
    void FillView() override { FillChart(); }
    // The chart as drawn now, at the size of the report page's picture.
    QImage ChartPicture() override;
    // The report page's picture is the chart as shown now.
    bool WriteReportPicture(const QString& target, QString* reason) override;
    // Empties the chart for a refill (values, labels, legends, axis titles
    // and scale) and lets the refill show.
    void ClearForRefill();
    // The value axis as every family sets it: style flag 2 added, its title
    // in blue and the category axis's title in red (an empty title sets
    // none), the top of the scale.
    void SetAxes(const QString& valueTitle, const QString& categoryTitle);
    // The chart's title: the chart name, style 272, black.
    void SetChartTitle();
};

}  // namespace orbinal::views
