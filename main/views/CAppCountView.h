#pragma once
// The technology life-cycle chart of applications against applicants
// (CHT037): for every application year a circle at (number of applications,
// number of applicants), the years joined in order by arrows; a list of the
// same numbers below it.

#include "main/views/CChartFormView.h"

#include <QString>

#include <vector>

class QTreeView;

namespace orbinal::views {
class ChartDrawing;
class ChartAreaWidget;
}  // namespace orbinal::views

class CAppCountView : public orbinal::views::CChartFormView {
    Q_OBJECT
public:
    // What the chart shows, one entry per year in year order.
    struct Chart {
        std::vector<QString> years;     // m_astrYear
        std::vector<int> applicants;    // m_anApplicants
        std::vector<int> applications;  // m_anApplications
        int maxApplications = 0;        // m_nMaxApplications
        int maxApplicants = 0;          // m_nMaxApplicants
    };

    CAppCountView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);

    const Chart& Data() const { return m_chart; }
    QTreeView* List() const { return m_listData; }
    orbinal::views::ChartAreaWidget* ChartArea() const { return m_wndChartArea; }

    // Records the chart into a drawing of the chart area's size.
    static void DrawChart(orbinal::views::ChartDrawing& drawing, const Chart& chart);

protected:
    void LoadChartData() override;
    void FillView() override;

private:
    Chart m_chart;
    orbinal::views::ChartAreaWidget* m_wndChartArea = nullptr;
    QTreeView* m_listData = nullptr;
};
