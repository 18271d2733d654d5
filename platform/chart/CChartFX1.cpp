/*
 * Paints a chart that it shares with the views' handles: a change in the chart calls back and
 * schedules a repaint, and paintEvent lays out the current state at the window's size.
 */
#include "platform/chart/CChartFX1.h"

#include "platform/chart/ChartPainter.h"

#include <QPainter>
#include <QPointer>

namespace velt::chart {

CChartFX1::CChartFX1(QWidget* parent) : CChartFX1(ChartDesign{}, parent) {}

CChartFX1::CChartFX1(const ChartDesign& design, QWidget* parent) : QWidget(parent), m_chart(Chart::create()) {
    // Qt then skips erasing the background, so paintChart must cover the whole window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_chart->LoadDesign(design);
    QPointer<CChartFX1> self(this);
    m_chart->setChangedCallback([self] {
        if (self) self->update();
    });
}

CChartFX1::~CChartFX1() {
    // Handles may keep the chart alive after the window; detaching also drops the callback into
    // it.
    m_chart->detach(QStringLiteral("the charting control's window has been destroyed"));
}

QImage CChartFX1::grabChart(const QSize& size) const {
    return renderChart(m_chart->state(), size.isValid() ? size : this->size());
}

QSize CChartFX1::sizeHint() const {
    return QSize(Chart::kDefaultExportWidth, Chart::kDefaultExportHeight);
}

QSize CChartFX1::minimumSizeHint() const {
    return QSize(160, 100);
}

void CChartFX1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintChart(painter, layoutChart(m_chart->state(), QSizeF(size())));
}

}  // namespace velt::chart
