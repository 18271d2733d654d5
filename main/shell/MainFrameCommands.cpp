// Menus, the toolbar and the commands that the frame handles itself.
#include "main/shell/CAboutDlg.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectView.h"
#include "main/shell/MainFrame.h"
#include "main/shell/Programs.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "main/shell/SiteCommands.h"
#include "platform/base/FileWriting.h"
#include "platform/win/Shell.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaClassInfo>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace {
// Builds the frame's actions, menus and toolbar and carries out the commands chosen there.
// CreateMenusAndToolBar records its command actions by id in m_commands, and UpdateCommandUI later
// finds them there to set their enabled, checked or visible state, so it has no effect until the
// menus exist. A command takes one of several paths: a slot of the frame, a slot of the active
// analysis view called by name, a call to the subject tree in the left pane, or a patent site to
// open. The tree and the active view are looked up anew at each use, because either may be absent.
// The library window flag also lives in view.dat, which is read and written here.
const QString kViewSettingFile = QStringLiteral("view.dat");
// The help messages are ours, not the application title's boxes: they name
// the program as its help menu does ("VELT 2 정보").
const QString kHelpTitle = QStringLiteral("VELT 2");

// Handlers of the analysis views, by command.
const char* ViewHandler(int id) {
    // The strings are full slot signatures, as QMetaObject::indexOfMethod expects them;
    // RouteToActiveView cuts off the "()" before the call. A command that is to be routed needs a
    // case here, since the nullptr of the default case counts as not handled.
    switch (id) {
        case CMainFrame::ID_SAVE_EXCEL:
            return "OnSaveExcel()";
        case CMainFrame::ID_SAVE_HTML:
            return "OnSaveHtml()";
        case CMainFrame::ID_SAVE_ALL_EXCEL:
            return "OnSaveAllExcel()";
        case CMainFrame::ID_SAVE_REVIEW:
            return "OnSaveReview()";
        case CMainFrame::ID_FILE_PRINT:
            return "OnFilePrint()";
        case CMainFrame::ID_FILE_PRINT_DIRECT:
            return "OnFilePrintDirect()";
        case CMainFrame::ID_FILE_PRINT_PREVIEW:
            return "OnFilePrintPreview()";
        default:
            return nullptr;
    }
}
// Whether the view handles the command: it has the slot and does not list it
// among the commands it leaves off (class info "VeltCommandsOff", slot
// signatures separated by blanks).
bool ViewHandles(const QWidget* view, const char* handler) {
    // No active analysis window, or an id that ViewHandler does not know, simply means not
    // handled.
    if (!view || !handler) return false;
    const QMetaObject* meta = view->metaObject();
    // The lookup covers inherited methods too, but finds only those known to the meta-object
    // system, such as slots. A plain member function of the same name would leave the command
    // disabled.
    if (meta->indexOfMethod(handler) < 0) return false;
    // The search starts at the most derived class, so a list given there replaces that of a base
    // class instead of adding to it.
    const int info = meta->indexOfClassInfo("VeltCommandsOff");
    if (info < 0) return true;
    // Entries must match the handler exactly: "OnSaveReview() OnFilePrint()" turns off those two,
    // while an entry without its parentheses would turn off nothing.
    const QList<QByteArray> off = QByteArray(meta->classInfo(info).value()).split(' ');
    return !off.contains(QByteArray(handler));
}
}  // namespace

// Returns the first action recorded under the id, or nullptr. UpdateCommandUI uses the result
// unchecked, so each id named there must be created in CreateMenusAndToolBar.
QAction* CMainFrame::CommandAction(int id) const {
    for (const auto& [commandId, action] : m_commands)
        if (commandId == id) return action;
    return nullptr;
}

void CMainFrame::CreateMenusAndToolBar() {
    // Creates an action owned by the frame and records it under its id. A handler of nullptr
    // leaves the connection to the caller.
    auto command = [this](int id, const QString& text, auto handler, bool checkable = false) {
        auto* action = new QAction(text, this);
        action->setObjectName(QStringLiteral("command%1").arg(id));
        action->setCheckable(checkable);
        // The test is made at compile time: for nullptr the connect call is dropped, as it would
        // not compile with that argument.
        if constexpr (!std::is_same_v<decltype(handler), std::nullptr_t>)
            connect(action, &QAction::triggered, this, handler);
        m_commands.emplace_back(id, action);
        return action;
    };
    // For commands that the active view carries out. The view is determined when the action is
    // triggered, not here, so one action serves whichever analysis window is active then.
    auto routed = [this, &command](int id, const QString& text) {
        QAction* action = command(id, text, nullptr);
        connect(action, &QAction::triggered, this, [this, id] { RouteToActiveView(ViewHandler(id)); });
        return action;
    };

    QAction* open = command(ID_OPEN_DATABASE, QStringLiteral("DB 열기(&O)"), &CMainFrame::OnOpenDatabase);
    // Ctrl+O, the usual key for opening a file: the files this program opens
    // are analysis databases.
    open->setShortcut(QKeySequence::Open);
    // Saving the database under another name is the subject tree's command.
    QAction* saveAs = command(ID_SAVE_DATABASE_AS, QStringLiteral("다른이름으로 저장(&S)"), nullptr);
    // Without a left pane or a subject view in it the command does nothing.
    connect(saveAs, &QAction::triggered, this, [this] {
        if (CSubjectView* v = m_wndLeftPane ? m_wndLeftPane->GetView<CSubjectView>() : nullptr) v->OnSaveAs();
    });
    QAction* wizard = command(ID_WIZARD, QStringLiteral("분석마법사"), nullptr);
    connect(wizard, &QAction::triggered, this, [this] {
        if (CSubjectView* v = m_wndLeftPane ? m_wndLeftPane->GetView<CSubjectView>() : nullptr) v->OpenWizard();
    });
    QAction* saveExcel = routed(ID_SAVE_EXCEL, QStringLiteral("Excel로 저장(&E)"));
    QAction* saveHtml = routed(ID_SAVE_HTML, QStringLiteral("HTML로 저장(&H)"));
    QAction* saveAllExcel = routed(ID_SAVE_ALL_EXCEL, QStringLiteral("전체 Excel 저장(&T)"));
    QAction* saveReview = routed(ID_SAVE_REVIEW, QStringLiteral("검토의견저장(&S)"));
    // Only the views that print handle these; the others leave them off.
    QAction* print = routed(ID_FILE_PRINT, QStringLiteral("인쇄(&P)..."));
    // Qt ignores the shortcut of a disabled action, so whether the key prints depends on the state
    // that the last UpdateCommandUI set.
    print->setShortcut(QKeySequence::Print);
    QAction* printDirect = routed(ID_FILE_PRINT_DIRECT, QStringLiteral("바로 인쇄(&D)"));
    QAction* printPreview = routed(ID_FILE_PRINT_PREVIEW, QStringLiteral("인쇄 미리 보기(&V)"));
    // A click already flips the check mark of a checkable action before the handler runs. The
    // member flag is what counts, and UpdateCommandUI sets the mark from it again.
    QAction* messagePane =
        command(ID_MESSAGE_WINDOW, QStringLiteral("메세지창(&M)"), &CMainFrame::OnMessageWindow, true);
    QAction* closeAll = command(ID_CLOSE_ALL, QStringLiteral("모든창닫기"), &CMainFrame::OnCloseAll);
    QAction* library = command(ID_LIBRARY_WINDOW, QStringLiteral("자료실창(&B)"), &CMainFrame::OnLibraryWindow, true);
    QAction* value = command(ID_VALUE_PROGRAM, QStringLiteral("기술평가"), &CMainFrame::OnValueProgram);
    QAction* helpFile = command(ID_HELP_FILE, QStringLiteral("도우미(&H)"), &CMainFrame::OnHelpFile);
    QAction* about = command(ID_APP_ABOUT, QStringLiteral("VELT 2 정보(&A)..."), &CMainFrame::OnAppAbout);
    QAction* toolbarHelp = command(ID_APP_ABOUT_HELP, QStringLiteral("VELT 2.1 정보(&A)..."), &CMainFrame::OnHelpFile);
    command(ID_ZAFI, QStringLiteral("zafi"), &CMainFrame::OnZafi);

    QStyle* st = style();
    open->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    saveAs->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    saveExcel->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    saveHtml->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    // The question mark, as help buttons show it (the style's "dialog help"
    // picture is a life ring that reads as a broken image at this size).
    toolbarHelp->setIcon(st->standardIcon(QStyle::SP_MessageBoxQuestion));

    m_wndToolBar = new QToolBar(this);
    // QMainWindow's saveState and restoreState recognise a toolbar by its object name, so a layout
    // saved under this name would not be applied after a renaming.
    m_wndToolBar->setObjectName(QStringLiteral("toolBar128"));
    m_wndToolBar->setIconSize(QSize(16, 16));
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndToolBar->addAction(open);
    m_wndToolBar->addAction(saveAs);
    m_wndToolBar->addAction(saveExcel);
    m_wndToolBar->addSeparator();
    m_wndToolBar->addAction(saveHtml);
    m_wndToolBar->addSeparator();
    m_wndToolBar->addAction(toolbarHelp);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    QMenu* file = menuBar()->addMenu(QStringLiteral("파일(&F)"));
    file->addAction(open);
    file->addAction(saveAs);
    file->addSeparator();
    file->addAction(print);
    file->addAction(printDirect);
    file->addAction(printPreview);
    file->addSeparator();
    file->addAction(QStringLiteral("종료(&X)"), this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("보기(&V)"));
    // Qt's own action for the toolbar: it shows and hides the bar and keeps its check mark in
    // step, so only the text is set here.
    QAction* toolbarToggle = m_wndToolBar->toggleViewAction();
    toolbarToggle->setText(QStringLiteral("도구 모음(&T)"));
    view->addAction(toolbarToggle);
    QAction* statusToggle = view->addAction(QStringLiteral("상태 표시줄(&S)"));
    statusToggle->setCheckable(true);
    // Checked before the connection below is made, so that building the menu does not yet run the
    // handler.
    statusToggle->setChecked(true);
    connect(statusToggle, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
    view->addSeparator();
    view->addAction(messagePane);
    view->addAction(library);
    view->addAction(closeAll);

    QMenu* analysis = menuBar()->addMenu(QStringLiteral("자료분석(&A)"));
    analysis->addAction(wizard);
    analysis->addAction(value);
    analysis->addSeparator();
    analysis->addAction(saveExcel);
    analysis->addAction(saveHtml);
    analysis->addAction(saveAllExcel);
    analysis->addAction(saveReview);

    // The help menu's first item is the about box while no analysis window is
    // active, and the help file (as the toolbar's last button) while one is.
    // The patent sites, the same in the frame and in every analysis window.
    QMenu* sites = menuBar()->addMenu(QStringLiteral("홈페이지(&H)"));
    sites->setObjectName(QStringLiteral("siteMenu"));
    // Site actions go into m_commands as well. Their ids must differ from the frame's own, because
    // CommandAction stops at the first match.
    for (const orbinal::SiteCommand& site : orbinal::SiteCommands()) {
        QAction* action = command(site.id, site.menuText, nullptr);
        // The id is copied into the handler, which runs long after the loop variable is gone.
        connect(action, &QAction::triggered, this, [id = site.id] { orbinal::OpenSite(id); });
        sites->addAction(action);
        if (site.separatorAfter) sites->addSeparator();
    }

    // Alt+H belongs to "홈페이지(&H)".
    QMenu* help = menuBar()->addMenu(QStringLiteral("도움말(&L)"));
    help->addAction(about);
    // An action of its own with the toolbar button's text: visibility belongs to the action, so
    // hiding the shared one in the menu would also remove the button from the toolbar.
    m_pAnalysisHelpItem = new QAction(toolbarHelp->text(), this);
    m_pAnalysisHelpItem->setObjectName(QStringLiteral("helpMenu57664"));
    connect(m_pAnalysisHelpItem, &QAction::triggered, this, &CMainFrame::OnHelpFile);
    help->addAction(m_pAnalysisHelpItem);
    help->addAction(helpFile);

    QMenu* subjects = CreateSubjectMenu();
    // Inserted before the analysis menu, which gives the order file, view, subject, analysis,
    // sites, help.
    menuBar()->insertMenu(analysis->menuAction(), subjects);

    // The subject menu is missing from this list because CreateSubjectMenu connects its own
    // update, and the site menu because its items have no changing state.
    for (QMenu* menu : {file, view, analysis, help}) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            // Must come first: it brings m_bMessagePane up to date, from which UpdateCommandUI
            // then sets the check mark.
            OnInitMenu();
            UpdateCommandUI();
        });
    }
}

// These actions are not in m_commands, so UpdateCommandUI does not touch them. Each carries its
// command id as action data, hands it to CSubjectView::OnCommand when chosen, and is enabled by
// CSubjectView::IsCommandEnabled when a menu opens.
QMenu* CMainFrame::CreateSubjectMenu() {
    // The subject tree's commands; they act on the subject selected there and
    // are enabled as the tree says.
    auto* menu = new QMenu(QStringLiteral("주제(&J)"), this);
    menu->setObjectName(QStringLiteral("subjectMenu"));
    auto item = [this](QMenu* m, const QString& text, int id) {
        QAction* a = m->addAction(text);
        a->setObjectName(QStringLiteral("subjectCommand%1").arg(id));
        // The data also marks the action as a command: separators and the entries that open
        // submenus have none and are passed over by the updates below.
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] {
            if (CSubjectView* v = m_wndLeftPane ? m_wndLeftPane->GetView<CSubjectView>() : nullptr) v->OnCommand(id);
        });
    };
    QMenu* add = menu->addMenu(QStringLiteral("데이터추가"));
    item(add, QStringLiteral("무료사이트(&N)"), CSubjectView::ID_FREE_SITE);
    item(add, QStringLiteral("유료사이트(&P)"), CSubjectView::ID_PAID_SITE);
    item(add, QStringLiteral("파일(&F)"), CSubjectView::ID_FILE_IMPORT);
    menu->addSeparator();
    item(menu, QStringLiteral("일괄편집(&E)"), CSubjectView::ID_BATCH_EDIT);
    item(menu, QStringLiteral("개별편집(&I)"), CSubjectView::ID_RECORD_EDIT);
    item(menu, QStringLiteral("필터링(&F)"), CSubjectView::ID_FILTERING);
    menu->addSeparator();
    item(menu, QStringLiteral("주제추가(&A)"), CSubjectView::ID_SUBJECT_ADD);
    item(menu, QStringLiteral("주제삭제(&D)"), CSubjectView::ID_SUBJECT_DELETE);
    item(menu, QStringLiteral("주제변경(&R)"), CSubjectView::ID_SUBJECT_CHANGE);
    item(menu, QStringLiteral("주제정보(&I)"), CSubjectView::ID_SUBJECT_INFO);
    QMenu* merge = menu->addMenu(QStringLiteral("주제병합"));
    item(merge, QStringLiteral("현재 DB"), CSubjectView::ID_MERGE_SUBJECT);
    item(merge, QStringLiteral("기존 DB"), CSubjectView::ID_MERGE_FILE);
    menu->addSeparator();
    item(menu, QStringLiteral("코드관리(&C)"), CSubjectView::ID_CODES);
    item(menu, QStringLiteral("대표명화(&N)"), CSubjectView::ID_REP_NAMES);
    menu->addSeparator();
    item(menu, QStringLiteral("Excel 보내기(&E)"), CSubjectView::ID_EXCEL_EXPORT);
    item(menu, QStringLiteral("Excel 불러오기(&I)"), CSubjectView::ID_EXCEL_IMPORT);
    menu->addSeparator();
    item(menu, QStringLiteral("사용자환경설정"), CSubjectView::ID_OPTIONS);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        CSubjectView* v = m_wndLeftPane ? m_wndLeftPane->GetView<CSubjectView>() : nullptr;
        // findChildren searches recursively, so the items of the submenus are updated here too.
        // Without a subject view all the commands are disabled.
        for (QAction* a : menu->findChildren<QAction*>())
            if (a->data().isValid()) a->setEnabled(v && v->IsCommandEnabled(a->data().toInt()));
    });
    // Has to follow the creation of the submenus, since it connects only those that exist by now.
    // Each then refreshes its own items whenever it opens.
    for (QMenu* sub : menu->findChildren<QMenu*>()) {
        connect(sub, &QMenu::aboutToShow, this, [this, sub] {
            CSubjectView* v = m_wndLeftPane ? m_wndLeftPane->GetView<CSubjectView>() : nullptr;
            for (QAction* a : sub->actions())
                if (a->data().isValid()) a->setEnabled(v && v->IsCommandEnabled(a->data().toInt()));
        });
    }
    return menu;
}

void CMainFrame::UpdateCommandUI() {
    // Before the menus are built CommandAction would return nullptr for the ids below.
    if (m_commands.empty()) return;
    QWidget* activeView = ActiveAnalysisView();
    for (int id : {int(ID_SAVE_EXCEL), int(ID_SAVE_HTML), int(ID_SAVE_ALL_EXCEL), int(ID_SAVE_REVIEW),
                   int(ID_FILE_PRINT), int(ID_FILE_PRINT_DIRECT), int(ID_FILE_PRINT_PREVIEW)}) {
        // The same test that RouteToActiveView makes, so an item is enabled exactly when the view
        // at hand would accept the command.
        const bool handled = ViewHandles(activeView, ViewHandler(id));
        CommandAction(id)->setEnabled(handled);
    }
    CommandAction(ID_SAVE_DATABASE_AS)->setEnabled(m_wndLeftPane && m_wndLeftPane->GetView<CSubjectView>());
    CommandAction(ID_WIZARD)->setEnabled(OnUpdateSubjectOnly());
    CommandAction(ID_MESSAGE_WINDOW)->setChecked(m_bMessagePane);
    CommandAction(ID_CLOSE_ALL)->setEnabled(m_nSnapshotCount != 0);
    CommandAction(ID_LIBRARY_WINDOW)->setChecked(m_bLibraryWindow);
    CommandAction(ID_VALUE_PROGRAM)->setEnabled(OnUpdateSubjectOnly());
    CommandAction(ID_ZAFI)->setEnabled(OnUpdateSubjectOnly());
    // The two help items exclude each other: with no active analysis view the about item shows and
    // the help file item is hidden, otherwise the reverse.
    CommandAction(ID_APP_ABOUT)->setVisible(!activeView);
    if (m_pAnalysisHelpItem) m_pAnalysisHelpItem->setVisible(activeView != nullptr);
}

// Returns false when there is no active view, when the view lacks the slot or leaves it off, or
// when the call itself fails. The test is repeated here because the active view may have changed
// since the action was last enabled.
bool CMainFrame::RouteToActiveView(const char* handler) {
    QWidget* view = ActiveAnalysisView();
    if (!ViewHandles(view, handler)) return false;
    // invokeMethod takes the bare name, so "OnSaveExcel()" becomes "OnSaveExcel". A null handler
    // does not get this far, as ViewHandles has refused it.
    const QByteArray name = QByteArray(handler).chopped(2);  // without "()"
    return QMetaObject::invokeMethod(view, name.constData());
}

void CMainFrame::OnMessageWindow() {
    // The flag is flipped even without a pane; the update at the end carries it over to the menu's
    // check mark.
    m_bMessagePane = !m_bMessagePane;
    if (m_wndMessagePane) m_wndMessagePane->setVisible(m_bMessagePane);
    UpdateCommandUI();
}

void CMainFrame::OnInitMenu() {
    // Takes over the pane's real state, in case it was shown or hidden by other means than the
    // command. isVisible is also false while a parent window is hidden.
    if (m_wndMessagePane) m_bMessagePane = m_wndMessagePane->isVisible();
}

// Qt keeps currentSubWindow set even while the whole program is inactive, unlike activeSubWindow,
// so the test asks only whether there is a window to close.
void CMainFrame::OnCloseAll() {
    // All analysis windows share one document: closing its views closes them all.
    if (!m_pMdiClient || !m_pMdiClient->currentSubWindow()) return;
    m_pMdiClient->closeAllSubWindows();
}

void CMainFrame::OnHelpFile() {
    // The help file is not part of the system: an installation may put one
    // into the working folder. Without it the user learns where it was
    // looked for, rather than nothing happening.
    const QString help = QDir(m_strWorkDir).filePath(QStringLiteral("VELT_help.chm"));
    // isFile is false for a missing file and also for a folder of that name; both get the message
    // with the full path.
    if (!QFileInfo(help).isFile()) {
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_NO_HELP_FILE, help), kHelpTitle);
        return;
    }
    if (!velt::win::openWithDefaultProgram(help.toStdString()))
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_OPEN_HELP_FILE, help), kHelpTitle);
}

void CMainFrame::LoadViewSetting() {
    QFile file(QDir(m_strWorkDir).filePath(kViewSettingFile));
    // Stays false when the file cannot be opened, which then counts as off.
    bool ok = false;
    int value = 0;
    // Blanks and line ends around the number are ignored. "1" followed by a line end gives 1 and
    // switches on, as does any other nonzero number that fits a short; "70000" does not fit, so ok
    // is false and the window stays off.
    if (file.open(QIODevice::ReadOnly)) value = QString::fromLatin1(file.readAll()).trimmed().toShort(&ok);
    // Missing or not a number: the library window is off.
    m_bLibraryWindow = ok && value != 0;
}

void CMainFrame::OnLibraryWindow() {
    // The setting is for the next start: only a view.dat that holds it makes
    // that promise. One that cannot be written keeps the setting as it was,
    // and the user reads why instead.
    const bool on = !m_bLibraryWindow;
    const QByteArray file = QFile::encodeName(QDir(m_strWorkDir).filePath(kViewSettingFile));
    // A failure object that tests true means the file was not written, and only the other branch
    // changes the member. LoadViewSetting reads back the "1" or "0" written here.
    if (const velt::FileFailure failure = velt::writeFileWhole(file.toStdString(), on ? "1" : "0")) {
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_CANNOT_WRITE_FILE, QString::fromStdString(failure.reason())),
                            QStringLiteral("VELT 2"));
    } else {
        m_bLibraryWindow = on;
        orbinal::MessageBox(TextAt(m_bLibraryWindow ? 123 : 124), QStringLiteral("VELT 2"));
    }
    // Needed after a failure too: the click has already flipped the action's check mark, and this
    // sets it back to the unchanged flag.
    UpdateCommandUI();
}

// The common condition for the wizard, the value program and zafi: they are disabled while
// m_bRootSubject is set.
bool CMainFrame::OnUpdateSubjectOnly() const {
    return !m_bRootSubject;
}

void CMainFrame::OnValueProgram() {
    orbinal::StartSystemProgram(QStringLiteral("VeltValue"), QStringLiteral("value"), m_strWorkDir);
}

void CMainFrame::OnZafi() {
    orbinal::StartSystemProgram(QStringLiteral("zafi"), QString(), m_strWorkDir);
}

void CMainFrame::OnAppAbout() {
    CAboutDlg dlg(this);
    // exec returns only when the box is closed, so the dialog can live on the stack.
    dlg.exec();
}
