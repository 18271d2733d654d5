#pragma once
#include "platform/chart/Chart.h"

#include <QWidget>

#include <memory>

namespace velt::chart {

// The charting control of the chart views: a window that shows one chart.
// The views drive the chart through the handle GetChart gives (the control's
// chart interface); the window repaints itself when the chart changes.
// When the window is destroyed its chart is detached, so a view that still
// holds the handle gets NoChart back from every call.
class CChartFX1 : public QWidget {
    Q_OBJECT
public:
    explicit CChartFX1(QWidget* parent = nullptr);
    CChartFX1(const ChartDesign& design, QWidget* parent = nullptr);
    ~CChartFX1() override;

    // The chart interface; never empty while the window exists.
    ChartPtr GetChart() const { return ChartPtr(m_chart); }
    // The form's stored design (kind, stacking, first title).
    void LoadDesign(const ChartDesign& design) { m_chart->LoadDesign(design); }

    // The chart as the window shows it now, drawn into an image of the
    // window's size (or of size when given).
    QImage grabChart(const QSize& size = QSize()) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<Chart> m_chart;
};

// The other chart class id of the control; no form places it, and it is the
// same window.
using CChartFX = CChartFX1;

}  // namespace velt::chart
