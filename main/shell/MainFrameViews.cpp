// The analysis windows inside the frame's client area.
#include "main/shell/CChildFrame.h"
#include "main/shell/COrbinalApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "platform/com/BStr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Runtime.h"
#include "platform/forms/Constants.h"
#include "shared/RequestFile.h"
#include "shared/Velt2MgrInterfaces.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVariant>

// Returns null, with no window left behind, when nIndex has no template or the template makes no
// view. The widget returned here is also the key by which the frame finds the view's snapshot.
QWidget* CMainFrame::OpenAnalysisView(int nIndex) {
    COrbinalApp* app = COrbinalApp::Current();
    if (!app || !m_pMdiClient || nIndex < 0 || nIndex >= COrbinalApp::kTemplateCount) return nullptr;
    const CMultiDocTemplate* templ = app->m_apDocTemplates[size_t(nIndex)].get();
    if (!templ || !templ->m_pfnCreateView) return nullptr;
    auto* child = new CChildFrame;
    QWidget* view = templ->m_pfnCreateView(*this, nIndex, child);
    if (!view) {
        // The child has no parent and is not yet in the MDI area, so it has to be deleted here.
        delete child;
        return nullptr;
    }
    child->setWidget(view);
    child->setWindowTitle(view->windowTitle());
    // A view may name the subjects it drew in this property; otherwise the window takes the
    // frame's subject name as it is at opening.
    const QVariant drawn = view->property(kDrawnSubjectsProperty);
    child->m_strSubjectName = drawn.isValid() ? drawn.toString() : SubjectName();
    // ViewFileIsOpen compares this with the file open at the time of a write, which may be another
    // by then.
    child->m_strDatabaseFile = CurrentDatabaseFile();
    m_pMdiClient->addSubWindow(child);
    child->ActivateFrame();
    m_pMdiClient->setActiveSubWindow(child);
    // The new analysis is the current one (its view added its snapshot last).
    SelectSnapshotOf(view);
    UpdateCommandUI();
    return view;
}

// Null when there is no MDI area or no window in it. Qt keeps a current subwindow even while the
// application is inactive, so the answer does not depend on the focus.
QWidget* CMainFrame::ActiveAnalysisView() const {
    if (!m_pMdiClient) return nullptr;
    QMdiSubWindow* window = m_pMdiClient->currentSubWindow();
    return window ? window->widget() : nullptr;
}

// With a null window the current snapshot stays as it was, but the commands are still refreshed.
void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window) {
    // A window opens maximised (CChildFrame::ActivateFrame); one the user
    // restored keeps its size when it becomes active again.
    if (window) SelectSnapshotOf(window->widget());
    UpdateCommandUI();
}

void CMainFrame::SaveReviewComment(const QString& reviewText, const QString& chartId, std::int32_t nSubjectId) {
    // Set before anything can fail, so the frame keeps the text even when the COM call is not
    // made.
    m_strReviewText = reviewText;
    // Declared ahead of the COM pointer and the strings, so it is destroyed after they have been
    // released.
    velt::com::ScopedCoInitialize com;
    if (velt::com::FAILED(com.result())) return;
    velt::com::ComPtr<_VeltChartMgr> chart;
    if (velt::com::FAILED(velt::com::CoCreateInstance(CLSID_VeltChartMgr, IID__VeltChartMgr, chart.put()))) {
        orbinal::MessageBox(QStringLiteral("CoCreateInstance Failed."), QStringLiteral("VeltChartMgr"));
        return;
    }
    // Paints at once, as a posted update would wait until the call below has returned.
    repaint();
    velt::com::BStr appMsg = velt::com::BStr::allocLength(10000);
    std::int32_t subjectId = nSubjectId;
    std::int16_t menuIndex = 2;
    velt::com::BStr id = velt::com::BStr::fromUtf8(chartId.toStdString());
    velt::com::BStr msg1 = velt::com::BStr::fromUtf8(m_strReviewText.toStdString());
    velt::com::BStr retMsg1 = velt::com::BStr::allocLength(255);
    velt::com::BStr retMsg2 = velt::com::BStr::allocLength(255);
    std::int16_t result = 0;
    // The data manager answers -1 for this menu index; the result is not used.
    if (velt::com::FAILED(chart->VeltChartMgrMenu(appMsg, subjectId, menuIndex, id, msg1, retMsg1, retMsg2, &result)))
        orbinal::MessageBox(QStringLiteral("VeltMgrDll Failed."), QStringLiteral("Velt2"));
}

// True lets the write go ahead. Where either file is unknown there is nothing to compare, so that
// also gives true; only two known, different files show the box and give false.
bool CMainFrame::ViewFileIsOpen(const QWidget* view, orbinal::views::ViewWrite write) {
    const CChildFrame* window = nullptr;
    // Starts at the view itself and climbs to the nearest CChildFrame; a null view ends the loop
    // at once.
    for (const QWidget* w = view; w && !window; w = w->parentWidget()) window = qobject_cast<const CChildFrame*>(w);
    if (!window || window->m_strDatabaseFile.isEmpty()) return true;
    const QString open = CurrentDatabaseFile();
    if (open.isEmpty() || velt::sameDatabaseFile(window->m_strDatabaseFile.toStdString(), open.toStdString()))
        return true;
    const QString files =
        QStringLiteral("차트의 파일: ") + window->m_strDatabaseFile + QStringLiteral("\n지금 열려 있는 파일: ") + open;
    orbinal::MessageBox(
        orbinal::ShellString(write == orbinal::views::ViewWrite::ReviewNote ? orbinal::IDS_REVIEW_OF_ANOTHER_FILE
                                                                            : orbinal::IDS_CITATION_OF_ANOTHER_FILE,
                             files),
        orbinal::kAppTitle, velt::forms::vbExclamation);
    return false;
}
