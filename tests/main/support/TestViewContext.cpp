/*
 * Stands in for the frame when a view is tested alone. Most answers come straight from public
 * fields the test sets, while chart data comes from a record set that OpenSet ties to one index
 * and one database. Snapshots are owned by the list here and found again by the owner pointer
 * stored in them.
 */
#include "TestViewContext.h"

#include "MainTestSupport.h"
#include "main/shell/CChartRecordset.h"
#include "main/shell/MainFrame.h"
#include "platform/db/Connection.h"

namespace orbinal::test {

QString TestViewContext::ReportDir(orbinal::views::ReportFolder folder) const {
    using orbinal::views::ReportFolder;
    // The enum's integer value picks the name, so the order must follow ReportFolder.
    static const char* const kNames[] = {"PFM", "CPM", "PAL", "AM", "FAL", "IML"};
    return reportRoot + u'/' + QLatin1String(kNames[int(folder)]);
}

TestViewContext::TestViewContext() : m_alive(std::make_unique<QObject>()) {
    // Qt needs the application object before any widget, so this comes before the frame is made.
    EnsureQApplication();
    m_texts = std::make_unique<CMainFrame>();
}

TestViewContext::~TestViewContext() = default;

void TestViewContext::OpenSet(int index, const std::filesystem::path& database) {
    CloseSet();
    m_database = std::make_unique<velt::db::Connection>(database, velt::db::OpenMode::MustExist);
    m_set = CreateChartRecordset(index, tableSel, m_database.get());
    // When no record set is created for the index, ChartSet returns null for it.
    if (m_set) m_set->Open();
    m_setIndex = index;
}

void TestViewContext::CloseSet() {
    // The set was given a raw pointer to the connection, so it must go first.
    m_set.reset();
    m_database.reset();
    m_setIndex = -1;
}

CChartRecordset* TestViewContext::ChartSet(int nIndex) const {
    return nIndex == m_setIndex ? m_set.get() : nullptr;
}

const QString& TestViewContext::TextAt(int position) const {
    return m_texts->TextAt(position);
}

void TestViewContext::AddSnapshot(std::unique_ptr<CChartSnapshot> snapshot, const void* owner) {
    snapshot->m_pOwner = owner;
    snapshots.push_back(std::move(snapshot));
    current = int(snapshots.size()) - 1;
}

void TestViewContext::RemoveSnapshotOf(const void* owner) {
    for (size_t i = 0; i < snapshots.size(); ++i) {
        if (snapshots[i]->m_pOwner != owner) continue;
        snapshots.erase(snapshots.begin() + std::ptrdiff_t(i));
        // The index is only clamped to the list: with three entries and current 2, removing one
        // gives 1; removing the sole entry gives -1.
        if (current >= int(snapshots.size())) current = int(snapshots.size()) - 1;
        return;
    }
}

const CChartSnapshot* TestViewContext::SnapshotOf(const void* owner) const {
    for (const auto& s : snapshots)
        if (s->m_pOwner == owner) return s.get();
    return nullptr;
}

void TestViewContext::Die() {
    // Alive() returns null from here on, and Qt connections tied to the object end.
    m_alive.reset();
}

}  // namespace orbinal::test
