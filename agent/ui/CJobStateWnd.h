#pragma once
// The job-state window: one row per queued or running download, with the
// state text its job keeps up to date, and the cancel of a row.

#include "agent/engine/IJobStateWnd.h"

#include <QWidget>

#include <cstdint>
#include <string>

class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velt::agent {
class CJobMangerWnd;
}

namespace velt::agent::ui {

class CJobStateHostWnd;

// The list of the host window (its view). Row operations run on the
// user-interface thread; the IJobStateWnd calls come from any thread and wait
// until the user-interface thread has run them.
class CJobStateWnd : public QWidget, public IJobStateWnd {
public:
    // Control and command ids.
    static constexpr int IDC_JOB_LIST = 1060;
    static constexpr int IDC_CANCEL = 1052;
    static constexpr int IDC_CLOSE = 1037;
    static constexpr int ID_CANCEL_JOB = 32779;
    // List columns.
    static constexpr int kColType = 0;
    static constexpr int kColJobId = 1;
    static constexpr int kColSubject = 2;
    static constexpr int kColState = 3;

    CJobStateWnd(CJobStateHostWnd* pHost, CJobMangerWnd* pManager);

    // Row operations (user-interface thread).
    void AddRowNow(std::int32_t nJobKind, std::int32_t nJobId, const std::string& strSubject,
                   const std::string& strState, bool bAtTop);
    void SetRowText(std::int32_t nJobId, const std::string& strState);
    void RemoveRow(std::int32_t nJobId);

    // IJobStateWnd (any thread).
    void AddRow(std::int32_t nJobKind, std::int32_t nJobId, const std::string& strSubject,
                const std::string& strState) override;
    void InsertRowAtTop(std::int32_t nJobKind, std::int32_t nJobId, const std::string& strSubject,
                        const std::string& strState) override;
    void OnJobStateText(std::int32_t nJobId, const std::string& strText) override;
    void OnJobStateDone(std::int32_t nJobId) override;
    int GetRowCount() override;
    void ShowJobState(bool bShow) override;

    // Command 32779 ("취소", the button or the popup menu): the row selected
    // now goes and the job of exactly its id is cancelled. Nothing without
    // exactly one selected row.
    void OnCancelJob();
    // "닫기": hides the window.
    void OnClose();
    // A change of the selection: the cancel button is enabled exactly when
    // one row is selected.
    void OnItemChanged();
    // A right click on a row opens the popup menu at `globalPos`.
    void OnRightClick(const QPoint& viewportPos);

    QTreeWidget* m_list = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnClose = nullptr;
    QMenu* m_popup = nullptr;
    int m_nSelectedRow = -1;

private:
    int FindRowText(const QString& jobIdText) const;
    // Deletes a row; when it was the selected one, no row is selected after.
    void TakeRow(QTreeWidgetItem* item);
    void LayoutControls();
    void resizeEvent(QResizeEvent* event) override;

    CJobStateHostWnd* m_pHost;
    CJobMangerWnd* m_pManager;
};

// The top-level window "작업 현황 보기", 460 x 210 pixels, not sizable. Its
// close box hides it.
class CJobStateHostWnd : public QWidget {
public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 210;
    static constexpr int kBottomGap = 30;

    explicit CJobStateHostWnd(CJobMangerWnd* pManager);
    CJobStateWnd* m_pView = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// Creates the job-state window (hidden, at the bottom right of the desktop,
// 30 pixels above its bottom) and hands its view to the job manager's queue.
// User-interface thread; the caller owns the window.
CJobStateHostWnd* CreateJobStateWindow(CJobMangerWnd& manager);

}  // namespace velt::agent::ui
