#pragma once
// A frame of the test's own for analysis views: it serves the request's
// texts that the test sets, the record set of one analysis opened on a
// database file, the frame's real text table, and a snapshot list with the
// frame's rules (one snapshot per view, the newest current); it records the
// commands the views forward instead of running them. Views are made with
// orbinal::views::CreateChartView<View>(context, index).

#include "main/shell/CChartSnapshot.h"
#include "main/views/ViewContext.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class CMainFrame;

namespace velt::db {
class Connection;
}

namespace orbinal::test {

class TestViewContext : public orbinal::views::ViewContext {
public:
    TestViewContext();
    ~TestViewContext() override;

    // The request's texts.
    QString chartName = QStringLiteral("발명자상관맵");
    std::int32_t subjectId = 7;
    QString subjectName = QStringLiteral("반도체");
    QString review;
    QString filter;
    QString condition;
    QString tableSel = QStringLiteral("A");
    QString workDir;
    QString chartDir;
    // The report folders are its subfolders "PFM", "CPM", ... (made by the test).
    QString reportRoot;
    QString databaseName = QStringLiteral("velt21");

    // Opens the record set the frame opens for `index` (tableSel decides the
    // entry maps' set) on `database`; ChartSet(index) gives it until
    // CloseSet(). Throws velt::db::DbError when it cannot be opened.
    void OpenSet(int index, const std::filesystem::path& database);
    void CloseSet();

    // What the views forwarded.
    struct Review {
        QString text, chartId;
        std::int32_t subjectId;
    };
    std::vector<Review> reviews;
    std::vector<const void*> excelExports;  // owners of ExportSnapshotToExcel
    int excelCurrentExports = 0;            // ExportToExcel(int)
    int allExcelExports = 0;
    int messageWindowToggles = 0;

    // The snapshot list, opening order, and the current entry.
    std::vector<std::unique_ptr<CChartSnapshot>> snapshots;
    int current = -1;

    // Ends the context's life, as the frame's destruction does.
    void Die();

    // ViewContext
    QString ChartName() const override { return chartName; }
    std::int32_t SubjectId() const override { return subjectId; }
    QString SubjectName() const override { return subjectName; }
    QString ReviewText() const override { return review; }
    QString FilterText() const override { return filter; }
    QString ConditionText() const override { return condition; }
    CChartRecordset* ChartSet(int nIndex) const override;
    QString TableSel() const override { return tableSel; }
    QString WorkDir() const override { return workDir; }
    QString ChartDir() const override { return chartDir; }
    QString ReportDir(orbinal::views::ReportFolder folder) const override;
    QString DatabaseName() const override { return databaseName; }
    const QString& TextAt(int position) const override;
    void AddSnapshot(std::unique_ptr<CChartSnapshot> snapshot, const void* owner) override;
    void RemoveSnapshotOf(const void* owner) override;
    const CChartSnapshot* SnapshotOf(const void* owner) const override;
    void ExportToExcel(int) override { ++excelCurrentExports; }
    void ExportSnapshotToExcel(const void* owner) override { excelExports.push_back(owner); }
    void ExportAllToExcel() override { ++allExcelExports; }
    void SaveReviewComment(const QString& text, const QString& chartId, std::int32_t subject) override {
        reviews.push_back({text, chartId, subject});
    }
    void OnMessageWindow() override { ++messageWindowToggles; }
    QObject* Alive() override { return m_alive.get(); }

private:
    std::unique_ptr<CMainFrame> m_texts;  // only its text table is used
    std::unique_ptr<velt::db::Connection> m_database;
    std::unique_ptr<CChartRecordset> m_set;
    int m_setIndex = -1;
    std::unique_ptr<QObject> m_alive;
};

}  // namespace orbinal::test
