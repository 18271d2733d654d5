#pragma once
// The technology life-cycle chart of growth (CHT036): for every application
// year its growth in applications over the year before, in percent, drawn as
// circles at (number of applications, growth rate) joined in year order by
// arrows from the zero-growth line, the circles growing year by year; a list
// of year, count and rate below it.

#include "main/views/CChartFormView.h"

#include <QString>

#include <vector>

class QTreeView;

namespace orbinal::views {
class ChartDrawing;
class ChartAreaWidget;
}  // namespace orbinal::views

class CAppGrowView : public orbinal::views::CChartFormView {
    Q_OBJECT
public:
    struct Chart {
        std::vector<QString> years;     // m_astrYear, by column
        std::vector<int> applications;  // m_anApplications
        std::vector<int> growth;        // m_anGrowth, percent
        int maxApplications = 0;        // m_nMaxApplications
        int maxGrowth = 100;            // m_nMaxGrowth: the rate the top stands for
    };

    CAppGrowView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    const Chart& Data() const { return m_chart; }
    QTreeView* List() const { return m_listData; }
    orbinal::views::ChartAreaWidget* ChartArea() const { return m_wndChartArea; }

    // The rates of the counts into chart.growth and chart.maxGrowth: the
    // first year 100, each later one the truncated percent over the year
    // before (0 after a year without applications); the maximum rounded up
    // to a whole multiple of 100.
    static void ComputeGrowthRates(Chart& chart);
    // The height of the zero-growth line for a maximum rate.
    static int ZeroLine(int maxGrowth);
    // The radius of year k (from 0) of n years.
    static int Radius(int k, int n);
    static void DrawChart(orbinal::views::ChartDrawing& drawing, const Chart& chart);

protected:
    void LoadChartData() override;
    void FillView() override;

private:
    Chart m_chart;
    orbinal::views::ChartAreaWidget* m_wndChartArea = nullptr;
    QTreeView* m_listData = nullptr;
};
