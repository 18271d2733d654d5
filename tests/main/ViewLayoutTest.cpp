// Every analysis view of the chart and grid frame as its window lays it out:
// in the form's size and in a window larger than the form (a maximised
// window), the chart or grid uses the room and each of the three labels
// stands just above its box, clear of the chart.
#include "main/views/CChartFormView.h"
#include "main/views/CReportHtmlView.h"
#include "main/views/ViewClasses.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Testing.h"
#include "shared/ChartCatalogue.h"
#include "support/MainTestSupport.h"
#include "support/TestViewContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace orbinal::views::test {
namespace {

using orbinal::test::TestViewContext;

class ViewLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The views that read their tables themselves find them empty; the
        // others are opened without rows: the layout does not depend on them.
        m_database = m_home.file("charts.db");
        velt::db::Connection db(m_database, velt::db::OpenMode::CreateIfMissing);
        db.execute("CREATE TABLE CHT028 (row INTEGER, col INTEGER, val TEXT, state TEXT)");
        db.execute("CREATE TABLE CHT042 (tech TEXT, num INTEGER)");
        db.execute("CREATE TABLE CHT100 (row INTEGER, col INTEGER, val TEXT)");
        velt::db::registerDataSource("velt2", m_database);
        m_context.chartDir = QString::fromStdString(m_home.file("Ch").string());
        QDir().mkpath(m_context.chartDir);
        m_context.filter = QStringLiteral("출원국가코드 = KR");
        m_context.condition = QStringLiteral("전체");
        CReportHtmlView::SetBrowserlessForTesting(true);
    }
    void TearDown() override { CReportHtmlView::SetBrowserlessForTesting(false); }

    // The chart (1012 or 1070) or the grid of a view.
    static QWidget* Area(const CChartFormView& view) {
        if (view.Spec().form.filterId == kIdGridFilter) return view.Control<QWidget>(kIdGrid);
        if (auto* chart = view.Control<QWidget>(kIdChartControl)) return chart;
        return view.Control<QWidget>(kIdChartArea);
    }

    orbinal::test::TempVeltHome m_home;
    velt::forms::testing::Script m_script;
    TestViewContext m_context;
    std::filesystem::path m_database;
};

TEST_F(ViewLayoutTest, EachLabelStandsAboveItsBoxAsTheChartGrowsWithTheWindow) {
    int checked = 0;
    for (int index = 0; index < velt::catalogue::kAnalysisCount; ++index) {
        const ViewClass viewClass = ViewClassOfIndex(index);
        if (!viewClass.create) continue;
        m_context.chartName = QString::fromUtf8(velt::catalogue::analyses()[size_t(index)].title);
        std::unique_ptr<QWidget> widget(viewClass.create(m_context, index, nullptr));
        auto* view = qobject_cast<CChartFormView*>(widget.get());
        // The citation relation has no review, filter or condition box.
        if (!view || view->Spec().form.review.isEmpty()) continue;
        SCOPED_TRACE(viewClass.name.toStdString());
        ++checked;
        QWidget* area = Area(*view);
        ASSERT_NE(area, nullptr);
        const QSize form = view->FormWidget()->size();
        const struct {
            int label, box;
        } pairs[] = {{kIdReviewLabel, kIdReview},
                     {kIdFilterLabel, view->Spec().form.filterId},
                     {kIdConditionLabel, kIdCondition}};
        QSize areaAtForm;
        for (const QSize window : {form, form + QSize(640, 360)}) {
            SCOPED_TRACE(window.width());
            view->resize(window);
            view->show();
            QCoreApplication::processEvents();
            if (window == form) areaAtForm = area->size();
            for (const auto& pair : pairs) {
                auto* label = view->Control<QLabel>(pair.label);
                QWidget* box = view->Control<QWidget>(pair.box);
                ASSERT_NE(label, nullptr) << "label " << pair.label;
                ASSERT_NE(box, nullptr) << "box " << pair.box;
                EXPECT_TRUE(label->isVisible()) << pair.label;
                EXPECT_FALSE(label->text().isEmpty()) << pair.label;
                const QRect l = label->geometry(), b = box->geometry();
                // Just above the box, over its left edge, off the chart.
                EXPECT_LE(l.bottom(), b.top()) << pair.label;
                EXPECT_LE(b.top() - l.bottom(), 12) << pair.label;
                EXPECT_LE(std::abs(l.left() - b.left()), 12) << pair.label;
                EXPECT_FALSE(l.intersects(area->geometry())) << pair.label;
            }
        }
        // The larger window's room went to the chart or grid.
        EXPECT_EQ(area->size(), areaAtForm + (view->viewport()->size() - form));
        EXPECT_GT(area->width(), areaAtForm.width() + 500);
    }
    EXPECT_GE(checked, 35);
}

}  // namespace
}  // namespace orbinal::views::test
