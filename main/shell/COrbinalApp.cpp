#include "main/shell/COrbinalApp.h"

#include "main/shell/MainFrame.h"
#include "main/shell/ProgramIcon.h"
#include "main/shell/UpdateCheck.h"
#include "platform/base/WorkingFolder.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"
#include "shared/ChartCatalogue.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {
COrbinalApp* s_app = nullptr;
}

COrbinalApp::COrbinalApp() {
    s_app = this;
}

COrbinalApp::~COrbinalApp() {
    m_pMainWnd.reset();
    if (s_app == this) s_app = nullptr;
}

COrbinalApp* COrbinalApp::Current() {
    return s_app;
}

void COrbinalApp::RegisterDocTemplates(const ViewClassTable& views) {
    for (int i = 0; i < kTemplateCount; ++i) {
        m_apDocTemplates[size_t(i)].reset();
        if (i == velt::catalogue::kNoAnalysisIndex || !views) continue;
        ViewClass view = views(i);
        if (!view.create) continue;
        auto templ = std::make_unique<CMultiDocTemplate>();
        templ->m_nIndex = i;
        templ->m_strViewClass = view.name;
        templ->m_pfnCreateView = std::move(view.create);
        m_apDocTemplates[size_t(i)] = std::move(templ);
    }
}

bool COrbinalApp::InitInstance(const ViewClassTable& views, bool show) {
    // Only while no agent runs (no other part of the system uses the files
    // an updater replaces), before any window exists. One that is ending
    // still runs.
    if (!velt::win::FindWindow(velt::kAgentWindowClass) && !velt::win::FindWindow(velt::kEndingAgentWindowClass)) {
        QString workDir;
        try {
            workDir = QString::fromStdString(velt::workingFolder().string());
        } catch (const std::exception&) {
        }
        if (!workDir.isEmpty() && orbinal::CheckForUpdate(workDir)) return false;
    }
    RegisterDocTemplates(views);
    // The program's icon rather than the toolkit's: the frame, the analysis
    // windows and the menu bar of a maximised one take it from here.
    QApplication::setWindowIcon(orbinal::ProgramIcon());
    m_pMainWnd = std::make_unique<CMainFrame>();
    if (!m_pMainWnd->LoadFrame()) {
        m_pMainWnd.reset();
        return false;
    }
    if (show) ShowFrameMaximized(*m_pMainWnd);
    return true;
}

QRect COrbinalApp::NormalFrameGeometry(const QRect& available) {
    const int width = available.width() * 7 / 8;
    const int height = available.height() * 7 / 8;
    return {available.x() + (available.width() - width) / 2, available.y() + (available.height() - height) / 2, width,
            height};
}

void COrbinalApp::ShowFrameMaximized(QWidget& frame) {
    // The size before maximising is the one a restore gives back: a window
    // of the whole screen at its corner would have its title bar above the
    // screen, out of reach of the mouse. (Without a window manager nothing
    // maximises the window and it stays at this size.)
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frame.setGeometry(NormalFrameGeometry(screen->availableGeometry()));
    frame.showMaximized();
}
