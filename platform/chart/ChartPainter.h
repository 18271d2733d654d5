#pragma once
#include "platform/chart/ChartLayout.h"

#include <QImage>
#include <QSize>

class QPainter;

namespace velt::chart {

// Paints a computed layout. The window, the exported picture and the tests all
// draw through here, so they show the same chart.
void paintChart(QPainter& painter, const ChartLayout& layout);

// Lays out and paints state into a new opaque image of size (white where
// nothing is drawn). Needs a QGuiApplication.
QImage renderChart(const ChartState& state, const QSize& size);

}  // namespace velt::chart
