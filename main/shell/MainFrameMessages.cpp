// The window messages that the other programs send to the frame.
#include "main/shell/CAnalysisView.h"
#include "main/shell/CMessagePaneViews.h"
#include "main/shell/COdbcQuery.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "main/shell/MainFrame.h"
#include "main/shell/ShellDialogs.h"
#include "shared/ChartCatalogue.h"
#include "shared/WindowMessages.h"

velt::win::LRESULT CMainFrame::WindowProc(velt::win::UINT message, velt::win::WPARAM wParam, velt::win::LPARAM lParam) {
    if (m_bDestroyed) return 0;
    switch (message) {
        case velt::WM_VELT_MAIN_JOB_DONE: {
            CSubjectView* subjects = m_wndLeftPane ? m_wndLeftPane->GetView<CSubjectView>() : nullptr;
            if (!subjects) return 0;
            raise();
            activateWindow();
            subjects->m_nRevealRow = subjects->m_nSelRow;
            subjects->Reload();
            return 0;
        }
        case velt::WM_VELT_MAIN_JOB_CANCELED:
            QueueMessageBox(TextAt(94), QStringLiteral("VELT 2"));
            return 0;
        case velt::WM_VELT_MAIN_OUTPUT_TEXT:
        case velt::WM_VELT_MAIN_OUTPUT_TEXT2: {
            const int pane = message == velt::WM_VELT_MAIN_OUTPUT_TEXT ? 0 : 1;
            auto* view = m_wndMessagePane ? qobject_cast<CErrorMesView*>(m_wndMessagePane->GetView(pane)) : nullptr;
            if (!view) return 0;
            view->AppendText(GetMessageText(static_cast<int>(static_cast<std::intptr_t>(wParam))));
            m_wndMessagePane->SetActiveTab(pane);
            return 0;
        }
        case velt::WM_VELT_MAIN_SHOW_ANALYSIS: {
            showNormal();
            raise();
            activateWindow();
            auto* analysis = m_wndLeftPane ? m_wndLeftPane->GetView<CAnalysisView>() : nullptr;
            if (!analysis) return 0;
            const auto number = static_cast<std::intptr_t>(wParam);
            if (number >= 0 && number < velt::catalogue::kAnalysisCount) {
                analysis->m_strSelText = m_astrChartName[size_t(number)];
                m_strChartName = analysis->m_strSelText;
                analysis->m_bUseCurrentSubject = false;
                m_nShowSubjectId = static_cast<std::int16_t>(lParam);
            }
            // The chart request itself (the value chart for 100) opens the data
            // manager's dialogs: it runs through RunAfterMessage, never inside
            // this handler.
            return 0;
        }
        case velt::WM_VELT_MAIN_BUSY:
            m_bBusy = wParam == 0;
            OnSetCursor();
            return 0;
        default:
            return 0;
    }
}

QString CMainFrame::GetMessageText(int nId) {
    QString result = QString::number(nId);
    COdbcQuery query(QString::fromLatin1(COdbcQuery::kDataSource), QString::fromLatin1(COdbcQuery::kUser),
                     QString::fromLatin1(COdbcQuery::kPassword));
    if (query.Execute("select message from MessageTable where id = ?", {nId}) != COdbcQuery::SQL_SUCCESS) {
        QueueMessageBox(QStringLiteral("Query Error."), QStringLiteral("Velt2"));
    } else if (query.Fetch() != COdbcQuery::SQL_SUCCESS) {
        QueueMessageBox(QStringLiteral("Query Error!"), QStringLiteral("VELT 2"));
    } else {
        result = query.GetColumn(1);
    }
    query.ResetStatement();
    return result;
}

void CMainFrame::RunAfterMessage(std::function<void()> work) {
    if (m_bDestroyed || !work) return;
    m_afterMessage.push_back(std::move(work));
    // While an item runs, its loop takes the new one in turn.
    if (m_bRunningAfterMessage || m_bAfterMessageScheduled) return;
    m_bAfterMessageScheduled = true;
    QMetaObject::invokeMethod(this, &CMainFrame::RunQueuedAfterMessage, Qt::QueuedConnection);
}

void CMainFrame::QueueMessageBox(const QString& text, const QString& caption) {
    RunAfterMessage([text, caption] { orbinal::MessageBox(text, caption); });
}

void CMainFrame::RunQueuedAfterMessage() {
    m_bAfterMessageScheduled = false;
    if (m_bRunningAfterMessage) return;
    m_bRunningAfterMessage = true;
    // One at a time: an item's modal loop may deliver further messages, which
    // only append to the queue this loop is draining.
    while (!m_afterMessage.empty() && !m_bDestroyed) {
        std::function<void()> work = std::move(m_afterMessage.front());
        m_afterMessage.pop_front();
        work();
    }
    m_bRunningAfterMessage = false;
}

void CMainFrame::OnSetCursor() {
    // Windows inside the frame that set no cursor of their own show the same.
    if (m_bBusy)
        setCursor(Qt::WaitCursor);
    else
        setCursor(Qt::ArrowCursor);
}
