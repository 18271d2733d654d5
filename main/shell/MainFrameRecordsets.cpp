// The record set of one chart request: opened on a fresh connection just
// before the view is created, closed right after.
#include "main/shell/CChartRecordset.h"
#include "main/shell/MainFrame.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/db/ErrorSentence.h"

bool CMainFrame::OpenChartRecordset(int nIndex) {
    m_nOpenChartIndex = nIndex;
    std::unique_ptr<CChartRecordset> set = CreateChartRecordset(nIndex, m_strTableSel, nullptr);
    if (!set) return true;  // the view reads its table itself
    try {
        m_database =
            std::make_unique<velt::db::Connection>(velt::db::dataSourcePath("velt2"), velt::db::OpenMode::MustExist);
        set->m_pDatabase = m_database.get();
        set->Open();
    } catch (const velt::db::DbError& e) {
        // The next request must find the connection closed.
        set.reset();
        m_database.reset();
        // A sentence first, then why in Korean; the database's own words go
        // to the log.
        qWarning("chart data: %s", e.what());
        orbinal::MessageBox(
            orbinal::ShellString(orbinal::IDS_CANNOT_OPEN_CHART_DATA, QString::fromStdString(velt::db::koreanReason(e))),
            orbinal::kAppTitle);
        return false;
    }
    m_pChartSet = std::move(set);
    return true;
}

void CMainFrame::CloseChartRecordsets() {
    m_pChartSet.reset();
    m_database.reset();
}
