/*
 * Puts one charting control into the shared chart form and gives the chart families the steps they
 * have in common. The constructor creates the control and takes its chart interface, through which
 * the clearing, axis and title steps go, while pictures are grabbed from the control itself. A
 * report picture passes from there through WritePictureFile to the target file.
 */
#include "main/views/CChartFxView.h"

#include "platform/chart/CChartFX1.h"
#include "platform/chart/PictureFile.h"
#include "platform/text/AsciiText.h"

#include <QFileInfo>
#include <QImage>

namespace orbinal::views {

namespace chart = velt::chart;

CChartFxView::CChartFxView(ViewContext& context, int nIndex, ChartViewSpec spec, const chart::ChartDesign& design,
                           QWidget* parent)
    : CChartFormView(context, nIndex, std::move(spec), parent) {
    m_wndChart = new chart::CChartFX1(design);
    // The spec parameter has been moved into the base by now, so the area is read back through
    // Spec().
    Place(m_wndChart, Spec().form.area, kIdChartControl);
    SetChartArea(m_wndChart);
    // A larger window gives the chart the room its labels need.
    GrowWithWindow(m_wndChart);
    m_pChart = m_wndChart->GetChart();
}

int CChartFxView::CountOf(const QString& text) {
    return velt::text::parseLeadingInt(text.toStdString());
}

QImage CChartFxView::ChartPicture() {
    return m_wndChart->grabChart(QSize(chart::Chart::kDefaultExportWidth, chart::Chart::kDefaultExportHeight));
}

bool CChartFxView::WriteReportPicture(const QString& target, QString* reason) {
    // An empty error text means success. The reason is written only on failure, and without a null
    // check, so callers must pass a valid pointer.
    const QString error = chart::WritePictureFile(ChartPicture(), target);
    if (error.isEmpty()) return true;
    *reason = error;
    return false;
}

void CChartFxView::ClearForRefill() {
    // The flags in the order the views always clear with.
    for (long flags : {chart::kClearAxisTitles | chart::kClearAxisScale, chart::kClearPointLabels,
                       chart::kClearLegends, chart::kClearValues})
        m_pChart->ClearChart(flags);
    m_pChart->SetDisplaySwitch(1);
}

void CChartFxView::SetAxes(const QString& valueTitle, const QString& categoryTitle) {
    chart::ChartAxis value = m_pChart->GetAxis(chart::kValueAxis);
    // Or-ing keeps the style bits already set: a style of 4 becomes 6. This happens even when the
    // value title is empty.
    value.SetAxisStyle(value.GetAxisStyle() | 2);
    if (!valueTitle.isEmpty()) {
        value.SetAxisTitle(valueTitle);
        // Blue is the highest of the three colour bytes, so 0xFF0000 is blue and 0x0000FF below is
        // red.
        value.SetAxisTitleColor(0xFF0000);
    }
    if (!categoryTitle.isEmpty()) {
        chart::ChartAxis category = m_pChart->GetAxis(chart::kCategoryAxis);
        category.SetAxisTitle(categoryTitle);
        category.SetAxisTitleColor(0x0000FF);
    }
}

void CChartFxView::SetChartTitle() {
    m_pChart->SetChartOption(50);
    m_pChart->SetTitleText(chart::kTopTitle, ChartName());
    m_pChart->SetTitleStyle(chart::kTopTitle, 272);
    m_pChart->SetTitleColor(chart::kTopTitle, 0);
}

}  // namespace orbinal::views
