// The snapshots of the open analyses and their export to a workbook.
#include "main/shell/MainFrame.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "main/shell/SnapshotWorkbook.h"
#include "platform/base/FileWriting.h"
#include "platform/forms/Constants.h"
#include "platform/win/HandedOffFiles.h"
#include "platform/win/Shell.h"
#include "shared/HandedOffWorkbook.h"

#include <QDir>

namespace {

// A new file for the workbook, handed to the spreadsheet program and
// removed at the program's end unless the user saved over it there (a
// folder of the program's own keeps it private; the file has the user's
// usual mode); empty when none can be made.
QString NewWorkbookPath() {
    return QString::fromStdString(velt::win::newHandedOffFile("VELT_", ".xlsx"));
}

void ExportSnapshots(const std::vector<const CChartSnapshot*>& snapshots, bool numbered, const QString& chartDir) {
    const QString path = NewWorkbookPath();
    if (path.isEmpty()) {
        const QString folder = QDir::tempPath();
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_CREATE_FILE_IN,
                                                 folder.isEmpty() ? qEnvironmentVariable("TMPDIR") : folder),
                            orbinal::kAppTitle);
        return;
    }
    QString error;
    QStringList missing;
    if (!orbinal::WriteSnapshotWorkbook(path.toStdString(), snapshots, numbered, chartDir, &error, &missing)) {
        velt::win::removeUnhandedFile(path.toStdString());
        orbinal::MessageBox(error, orbinal::kAppTitle);
        return;
    }
    // The data sheets are written; a missing picture costs only itself.
    if (!missing.isEmpty())
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CHART_PICTURES_MISSING, missing.join(u'\n')),
                            orbinal::kAppTitle);
    velt::win::registerHandedOffFile(path.toStdString());
    // No program opens workbooks here (no opener starts, or the desktop's
    // opener ends finding none): the file can still be kept.
    const auto offerToKeep = [path] { velt::workbook::offerToKeepHandedOffWorkbook(QFile::encodeName(path).toStdString()); };
    if (!velt::win::openWithDefaultProgram(path.toStdString(), offerToKeep)) offerToKeep();
}

}  // namespace

void CMainFrame::AddSnapshot(std::unique_ptr<CChartSnapshot> snapshot, const void* owner) {
    snapshot->m_pOwner = owner;
    m_nCurSnapshot = m_nSnapshotCount;
    ++m_nSnapshotCount;
    m_arrSnapshots.push_back(std::move(snapshot));
    UpdateCommandUI();
}

void CMainFrame::RemoveCurrentSnapshot() {
    if (m_nSnapshotCount == 0 || m_nCurSnapshot < 0 || m_nCurSnapshot >= int(m_arrSnapshots.size())) return;
    m_arrSnapshots.erase(m_arrSnapshots.begin() + m_nCurSnapshot);
    if (m_nCurSnapshot + 1 < m_nSnapshotCount) {
        --m_nSnapshotCount;
    } else {
        --m_nSnapshotCount;
        if (--m_nCurSnapshot < 0) m_nCurSnapshot = m_nSnapshotCount = 0;
    }
    UpdateCommandUI();
}

bool CMainFrame::SelectSnapshotOf(const void* owner) {
    if (!owner) return false;
    for (size_t i = 0; i < m_arrSnapshots.size(); ++i) {
        if (m_arrSnapshots[i]->m_pOwner == owner) {
            m_nCurSnapshot = int(i);
            return true;
        }
    }
    return false;
}

const CChartSnapshot* CMainFrame::SnapshotOf(const void* owner) const {
    if (!owner) return nullptr;
    for (const auto& snapshot : m_arrSnapshots)
        if (snapshot->m_pOwner == owner) return snapshot.get();
    return nullptr;
}

void CMainFrame::RemoveSnapshotOf(const void* owner) {
    // While the frame is destroyed it drops every snapshot itself.
    if (m_bTearingDown || !SelectSnapshotOf(owner)) return;
    RemoveCurrentSnapshot();
    // The active window's result stays the current one.
    QWidget* active = ActiveAnalysisView();
    if (active != owner) SelectSnapshotOf(active);
}

void CMainFrame::ExportToExcel(int /*nUnused*/) {
    // The active window's own result, never another window's: a view that
    // kept no snapshot has nothing to export.
    if (QWidget* active = ActiveAnalysisView(); active && !SelectSnapshotOf(active)) {
        orbinal::MessageBox(TextAt(96), QStringLiteral("Velt2"));
        return;
    }
    if (m_nCurSnapshot < 0 || m_nCurSnapshot >= int(m_arrSnapshots.size())) {
        orbinal::MessageBox(TextAt(96), QStringLiteral("Velt2"));
        return;
    }
    ExportSnapshots({m_arrSnapshots[size_t(m_nCurSnapshot)].get()}, false, m_strChartDir);
}

void CMainFrame::ExportSnapshotToExcel(const void* owner) {
    // The view's own result, whichever window is active and whichever
    // snapshot is current.
    const CChartSnapshot* snapshot = SnapshotOf(owner);
    if (!snapshot) {
        orbinal::MessageBox(TextAt(96), QStringLiteral("Velt2"));
        return;
    }
    ExportSnapshots({snapshot}, false, m_strChartDir);
}

void CMainFrame::ExportAllToExcel() {
    if (m_nSnapshotCount == 0) {
        orbinal::MessageBox(TextAt(96), QStringLiteral("Velt2"));
        return;
    }
    std::vector<const CChartSnapshot*> all;
    for (const auto& s : m_arrSnapshots) all.push_back(s.get());
    ExportSnapshots(all, true, m_strChartDir);
}

bool CMainFrame::IsDbcsBoundary(const QString& strText) {
    return orbinal::IsDbcsBoundary(strText.toUtf8());
}

bool CMainFrame::IsNumericText(const QString& strText) {
    return orbinal::IsNumericText(strText);
}
