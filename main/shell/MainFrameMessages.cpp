// The window messages that the other programs send to the frame.
#include "main/shell/CAnalysisView.h"
#include "main/shell/CMessagePaneViews.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "main/shell/MainFrame.h"
#include "main/shell/ShellDialogs.h"
#include "platform/forms/WindowActivation.h"
#include "shared/COdbcQuery.h"
#include "shared/ChartCatalogue.h"
#include "shared/RequestFile.h"
#include "shared/WindowMessages.h"

#include <QApplication>
#include <QEvent>

namespace {

// Whether a request that names its file by `fileTag` is about the file open
// now (a request that names none is).
bool OfTheFileOpen(std::uint32_t fileTag) {
    return fileTag == 0 || fileTag == velt::databaseFileTag(CMainFrame::CurrentDatabaseFile().toStdString());
}

}  // namespace

velt::win::LRESULT CMainFrame::WindowProc(velt::win::UINT message, velt::win::WPARAM wParam, velt::win::LPARAM lParam) {
    if (m_bDestroyed) return 0;
    switch (message) {
        case velt::WM_VELT_MAIN_JOB_DONE:
        case velt::WM_VELT_MAIN_JOB_KEPT: {
            // A job whose hits are kept unstored in the database file says so
            // (the agent itself tells where they are kept and when they are
            // stored); the tree is read again all the same, as hits kept from
            // earlier jobs may have been stored before it. The frame stays
            // where it is: the user may be answering the agent's windows.
            if (message == velt::WM_VELT_MAIN_JOB_KEPT)
                QueueJobEndBox(QStringLiteral("Agent 작업은 끝났지만 수집한 특허를 아직 데이터베이스에 저장하지 "
                                              "못했습니다.\n수집한 특허는 보관되어 있습니다."));
            CSubjectView* subjects = m_wndLeftPane ? m_wndLeftPane->GetView<CSubjectView>() : nullptr;
            if (!subjects) return 0;
            subjects->m_nRevealRow = subjects->m_nSelRow;
            subjects->Reload();
            return 0;
        }
        case velt::WM_VELT_MAIN_JOB_CANCELED:
            QueueJobEndBox(TextAt(94));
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
            const auto number = static_cast<std::intptr_t>(wParam);
            const bool valueChart = number == velt::catalogue::kValueChartNumber;
            // Only an analysis with a chart: 37 and 40 are both "Nothing
            // Chart", which names no chart and no view.
            const bool analysis = number >= 0 && number < velt::catalogue::kAnalysisCount &&
                                  number != velt::catalogue::kNoAnalysisIndex &&
                                  number != velt::catalogue::kValueChartIndex;
            if (!valueChart && !analysis) return 0;
            // The subject is one of the file the request names: the subject
            // of that number in another file is not it.
            const std::uint32_t fileTag = velt::databaseFileTagIn(static_cast<std::uint64_t>(lParam));
            if (!OfTheFileOpen(fileTag)) {
                if (valueChart) m_valueChartEvaluations.clear();
                return velt::kRequestOfAnotherFile;
            }
            // Brought forward as the user left it: a minimised window comes
            // back to its size before, a maximised one stays maximised.
            if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
            raise();
            activateWindow();
            if (!m_wndLeftPane || !m_wndLeftPane->GetView<CAnalysisView>()) return 0;
            const auto subjectId = static_cast<std::int32_t>(velt::valueIn(static_cast<std::uint64_t>(lParam)));
            // The chart request opens the data manager's dialogs: it runs
            // after this handler has returned, never inside it.
            RunAfterMessage([this, valueChart, number, subjectId, fileTag] {
                auto* view = m_wndLeftPane ? m_wndLeftPane->GetView<CAnalysisView>() : nullptr;
                if (!view) return;
                // Another file opened in between: the request is not one of it.
                if (!OfTheFileOpen(fileTag)) {
                    if (valueChart) m_valueChartEvaluations.clear();
                    orbinal::MessageBox(QStringLiteral("다른 프로그램이 요청한 분석은 그 사이에 바뀐 데이터베이스 "
                                                       "파일의 것이라 열지 않았습니다.\n지금 열려 있는 파일: ") +
                                            CurrentDatabaseFile(),
                                        QStringLiteral("VELT 2"));
                    return;
                }
                if (valueChart) {
                    view->OpenValueChart();
                    return;
                }
                view->m_strSelText = m_astrChartName[size_t(number)];
                m_strChartName = view->m_strSelText;
                view->m_bUseCurrentSubject = false;
                m_nShowSubjectId = subjectId;
                view->OnPmAnalysis();
                // The other program's subject serves this one request only.
                view->m_bUseCurrentSubject = true;
            });
            return 0;
        }
        case velt::WM_VELT_MAIN_VALUE_CHART_EVALUATION: {
            // In their order, one at a time; a chart of more evaluations than
            // any comparison lists is refused rather than kept without bound.
            const auto place = static_cast<std::size_t>(velt::valueIn(static_cast<std::uint64_t>(wParam)));
            const std::uint32_t fileTag = velt::databaseFileTagIn(static_cast<std::uint64_t>(wParam));
            if (!OfTheFileOpen(fileTag)) {
                m_valueChartEvaluations.clear();
                return velt::kRequestOfAnotherFile;
            }
            if (place == 0) {
                m_valueChartEvaluations.clear();
                m_valueChartFileTag = fileTag;
            }
            if (place != m_valueChartEvaluations.size() || place >= kMaxValueChartEvaluations ||
                fileTag != m_valueChartFileTag) {
                m_valueChartEvaluations.clear();
                return 0;
            }
            m_valueChartEvaluations.push_back(static_cast<std::int64_t>(lParam));
            return 1;
        }
        case velt::WM_VELT_MAIN_BUSY:
            m_bBusy = wParam == 0;
            OnSetCursor();
            return 0;
        case velt::WM_VELT_MAIN_ACTIVATE: {
            // The user started the program again: this window is the one
            // they look for, wherever it is (minimised, behind others, on
            // another workspace). A dialog open on it comes up with it,
            // since it is what waits for them.
            velt::forms::bringToUser(this);
            return 1;
        }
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

void CMainFrame::QueueJobEndBox(const QString& text) {
    if (m_bDestroyed) return;
    if (isActiveWindow()) {
        QueueMessageBox(text, QStringLiteral("VELT 2"));
        return;
    }
    m_jobEndBoxes.push_back(text);
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || m_jobEndBoxes.empty()) return;
    std::vector<QString> boxes;
    boxes.swap(m_jobEndBoxes);
    for (const QString& text : boxes) QueueMessageBox(text, QStringLiteral("VELT 2"));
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

void CMainFrame::EndBusyCursor() {
    m_bBusy = false;
    OnSetCursor();
}

void CMainFrame::OnSetCursor() {
    // Windows inside the frame that set no cursor of their own show the same.
    if (m_bBusy)
        setCursor(Qt::WaitCursor);
    else
        setCursor(Qt::ArrowCursor);
}
