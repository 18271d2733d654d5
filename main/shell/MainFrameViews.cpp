// The analysis windows inside the frame's client area.
#include "main/shell/CChildFrame.h"
#include "main/shell/COrbinalApp.h"
#include "main/shell/MainFrame.h"

#include <QMdiArea>
#include <QMdiSubWindow>

QWidget* CMainFrame::OpenAnalysisView(int nIndex) {
    COrbinalApp* app = COrbinalApp::Current();
    if (!app || !m_pMdiClient || nIndex < 0 || nIndex >= COrbinalApp::kTemplateCount) return nullptr;
    const CMultiDocTemplate* templ = app->m_apDocTemplates[size_t(nIndex)].get();
    if (!templ || !templ->m_pfnCreateView) return nullptr;
    auto* child = new CChildFrame;
    QWidget* view = templ->m_pfnCreateView(*this, nIndex, child);
    if (!view) {
        delete child;
        return nullptr;
    }
    child->setWidget(view);
    child->setWindowTitle(view->windowTitle());
    m_pMdiClient->addSubWindow(child);
    child->ActivateFrame();
    m_pMdiClient->setActiveSubWindow(child);
    // The new analysis is the current one (its view added its snapshot last).
    SelectSnapshotOf(view);
    UpdateCommandUI();
    return view;
}

QWidget* CMainFrame::ActiveAnalysisView() const {
    if (!m_pMdiClient) return nullptr;
    QMdiSubWindow* window = m_pMdiClient->currentSubWindow();
    return window ? window->widget() : nullptr;
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window) {
    if (window) {
        if (!window->isMaximized()) window->showMaximized();
        SelectSnapshotOf(window->widget());
    }
    UpdateCommandUI();
}
