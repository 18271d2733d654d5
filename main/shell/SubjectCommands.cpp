// The subject tree's commands: the data manager's dialogs and subject
// commands by tree-menu index, adding, deleting and renaming subjects, and
// the requests to the search agent.
#include "main/shell/CAnalysisView.h"
#include "main/shell/CSizingTabCtrlBar.h"
#include "main/shell/CSubjectDlg.h"
#include "main/shell/CSubjectInfoDlg.h"
#include "main/shell/CSubjectView.h"
#include "shared/COdbcQuery.h"
#include "main/shell/DataManagerCalls.h"
#include "main/shell/MainFrame.h"
#include "main/shell/Programs.h"
#include "main/shell/ShellDialogs.h"
#include "main/shell/ShellStrings.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Constants.h"
#include "platform/win/Messages.h"
#include "shared/WindowMessages.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <array>

namespace {

// The search agent's jobs of the subject or of a subject under it whose hits
// wait in the file: downloading now, or collected and kept for a later
// analysis. A subject deleted takes them along unstored. Empty when there
// are none or the file cannot tell.
QString JobsWaitingUnder(std::int32_t subjectId) {
    QString lines;
    try {
        velt::db::Connection db(velt::db::dataSourcePath("velt2"), velt::db::OpenMode::MustExist);
        velt::db::Recordset rs(
            db,
            "WITH RECURSIVE under(id) AS (SELECT ? UNION SELECT t.subject_id FROM ArcSubjectTree t JOIN under u "
            "ON t.parent = u.id) "
            "SELECT p.job_id, coalesce(p.running, 0), (SELECT count(*) FROM AgtSearchResult r WHERE r.job_id = "
            "p.job_id) FROM AgtPendingAnalysis p JOIN ArcJobLog j ON j.job_id = p.job_id "
            "WHERE j.subject_id IN (SELECT id FROM under) ORDER BY p.job_id",
            {subjectId});
        for (; !rs.eof(); rs.moveNext())
            lines += QStringLiteral("\n작업 %1 (%2): %3건")
                         .arg(rs.field(0).toInt64())
                         .arg(rs.field(1).toInt64() != 0 ? QStringLiteral("받는 중") : QStringLiteral("저장 대기"))
                         .arg(rs.field(2).toInt64());
    } catch (const std::exception&) {
        return {};
    }
    if (lines.isEmpty()) return {};
    return QStringLiteral("이 주제에는 에이전트가 받고 있거나 아직 저장하지 못한 특허가 있습니다.") + lines +
           QStringLiteral("\n주제를 삭제하면 이 특허는 저장되지 않습니다.\n\n");
}

// What a command does after the data manager reported a change.
enum class After {
    Nothing,     // the result is not looked at
    Reload,      // read the tree again
    ReloadRoot,  // read the tree again, then select and expand the root
};

struct TreeCommand {
    int id;
    std::int16_t index;
    bool subjectFromRow;  // the selected row's subject, else the frame's
    bool revealSelected;  // reveal the selected row before the call
    After after;
    bool failureBox;  // "VeltMGR Dll ERROR!" when the call fails
};

// The data manager's dialogs by command. Adding and deleting a subject have
// handlers of their own.
constexpr std::array<TreeCommand, 15> kTreeCommands{{
    {CSubjectView::ID_BATCH_EDIT, 1, true, true, After::Reload, true},
    {CSubjectView::ID_RECORD_EDIT, 30, true, true, After::Reload, true},
    {CSubjectView::ID_FILTERING, 4, true, true, After::ReloadRoot, true},
    {CSubjectView::ID_MERGE_SUBJECT, 3, true, true, After::ReloadRoot, true},
    {CSubjectView::ID_MERGE_FILE, 33, true, true, After::ReloadRoot, true},
    {CSubjectView::ID_MERGE_FILE2, 33, true, true, After::ReloadRoot, true},
    {CSubjectView::ID_CODES, 5, true, false, After::Nothing, true},
    {CSubjectView::ID_REP_NAMES, 6, true, false, After::Reload, true},
    {CSubjectView::ID_EXCEL_IMPORT, 202, true, false, After::Reload, true},
    {CSubjectView::ID_EXCEL_EXPORT, 201, true, false, After::Nothing, true},
    {CSubjectView::ID_OPTIONS, 501, true, false, After::Nothing, true},
    {CSubjectView::ID_SUBJECT_INFO, 10, false, false, After::Nothing, false},
    {CSubjectView::ID_ZUNO_JOB, 301, false, false, After::Nothing, false},
    {CSubjectView::ID_DM_HELP, 11, false, false, After::Nothing, true},
    {CSubjectView::ID_DM_HELP2, 11, false, false, After::Nothing, true},
}};

const TreeCommand* FindTreeCommand(int id) {
    for (const TreeCommand& c : kTreeCommands)
        if (c.id == id) return &c;
    return nullptr;
}

const QString kCaption21 = QStringLiteral("VELT 2.1");

// The sentence of a file that cannot be written here (the read-only one, or
// the one of another user's log: velt::db::readOnlySentenceFor()) with the
// information icon, as every other window of the system shows it.
void TellReadOnly(const QString& caption, const std::string& sentence) {
    orbinal::MessageBox(QString::fromStdString(sentence), caption, velt::forms::vbInformation);
}

// A database file that can only be read here (a share, another user's
// folder, read-only media): the one sentence, said before anything is asked
// or typed for a write that cannot be made. A file that cannot be opened at
// all is left to the command, which tells why.
bool RefusedAsReadOnly() {
    std::filesystem::path file;
    try {
        const velt::db::Connection conn(velt::db::dataSourcePath("velt2"), velt::db::OpenMode::MustExist);
        if (conn.canWrite()) return false;
        file = conn.path();
    } catch (const std::exception&) {
        return false;
    }
    TellReadOnly(kCaption21, velt::db::readOnlySentenceFor(file));
    return true;
}

int RunDialog(CSubjectView& view, QDialog& dialog) {
    return view.m_execDialog ? view.m_execDialog(dialog) : dialog.exec();
}

// The agent's window, looked for every 200 ms while the window events keep
// running, until the limit. An agent that is still ending (it compacts the
// file after the main program's end) keeps the new one from starting: while
// it is there the limit counts from its going, up to its own bound.
velt::win::HWND WaitForAgentWindow(std::chrono::milliseconds limit) {
    QDeadlineTimer deadline(limit);
    const QDeadlineTimer endingBound(limit + velt::kEndingAgentWait);
    for (;;) {
        if (velt::win::HWND agent = velt::win::FindWindow(velt::kAgentWindowClass)) return agent;
        if (!endingBound.hasExpired() && velt::win::FindWindow(velt::kEndingAgentWindowClass))
            deadline.setRemainingTime(std::max(limit, std::chrono::milliseconds(200)));
        else if (deadline.hasExpired())
            return nullptr;
        QEventLoop loop;
        QTimer::singleShot(std::min<qint64>(200, std::max<qint64>(deadline.remainingTime(), 1)), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

}  // namespace

std::chrono::milliseconds CSubjectView::s_agentStartWait{10000};

void CSubjectView::OnCommand(int id) {
    if (!IsCommandEnabled(id)) return;
    switch (id) {
        case ID_SUBJECT_ADD:
            OnAddSubject();
            return;
        case ID_SUBJECT_DELETE:
            OnDeleteSubject();
            return;
        case ID_SUBJECT_CHANGE:
            OnChangeSubject();
            return;
        case ID_FREE_SITE:
        case ID_PAID_SITE:
        case ID_FILE_IMPORT:
        case ID_ZUNO_IMPORT:
            RequestAgent(id);
            return;
        case ID_OPEN_DATABASE:
            OnOpenDatabase();
            return;
        case ID_SAVE_DATABASE_AS:
            OnSaveAs();
            return;
        case ID_WIZARD:
            OpenWizard();
            return;
        case ID_VALUE_PROGRAM:
            if (m_pMainFrame) m_pMainFrame->OnValueProgram();
            return;
        case ID_ZAFI:
            if (m_pMainFrame) m_pMainFrame->OnZafi();
            return;
        default:
            if (FindTreeCommand(id)) RunTreeMenu(id);
            return;
    }
}

void CSubjectView::RunTreeMenu(int id) {
    const TreeCommand* command = FindTreeCommand(id);
    if (!command || !m_pMainFrame) return;
    viewport()->update();
    if (command->subjectFromRow && (m_nSelRow < 1 || m_nSelRow > m_nRowCount)) return;

    orbinal::TreeMenuCall call;
    call.menuIndex = command->index;
    call.subjectId = command->subjectFromRow ? m_pRows[size_t(m_nSelRow)].subject_id : m_pMainFrame->m_nSubjectId;
    call.msg1 = m_strSelText;
    if (command->revealSelected) m_nRevealRow = m_nSelRow;
    orbinal::CallTreeMenu(call);
    m_pMainFrame->EndBusyCursor();
    switch (call.stage) {
        case orbinal::CallStage::ComFailed:
            return;
        case orbinal::CallStage::CreateFailed:
            orbinal::MessageBox(QStringLiteral("CoCreateInstance Failed."), orbinal::kAppTitle);
            return;
        case orbinal::CallStage::CallFailed:
            if (command->failureBox) orbinal::MessageBox(QStringLiteral("VeltMGR Dll ERROR!"), kCaption21);
            return;
        case orbinal::CallStage::Returned:
            break;
    }
    if (call.result <= 0 || command->after == After::Nothing) return;
    Reload();
    if (command->after == After::ReloadRoot && m_hRoot) {
        setCurrentItem(m_hRoot);
        m_hRoot->setExpanded(true);
    }
}

void CSubjectView::OnAddSubject() {
    viewport()->update();
    if (!m_pMainFrame || m_nSelRow < 1 || m_nSelRow > m_nRowCount) return;
    if (RefusedAsReadOnly()) return;
    CSubjectDlg dialog(this);
    for (;;) {
        if (RunDialog(*this, dialog) != QDialog::Accepted) return;
        if (!dialog.m_strSubject.isEmpty()) break;
        orbinal::MessageBox(m_pMainFrame->TextAt(97), QStringLiteral("Velt 2.1"));
        // The dialog opens again with what was typed.
        dialog.m_editSubject->setText(dialog.m_strSubject);
        dialog.m_editComment->setText(dialog.m_strComment);
        dialog.m_editOwner->setText(dialog.m_strOwner);
    }
    orbinal::TreeMenuCall call;
    call.menuIndex = 7;
    call.subjectId = m_pRows[size_t(m_nSelRow)].subject_id;  // the parent
    call.msg1 = dialog.m_strSubject;
    call.msg2 = dialog.m_strComment;
    call.retMsg1 = dialog.m_strOwner;
    m_nRevealRow = m_nSelRow;
    orbinal::CallTreeMenu(call);
    m_pMainFrame->EndBusyCursor();
    switch (call.stage) {
        case orbinal::CallStage::ComFailed:
        case orbinal::CallStage::CallFailed:
            orbinal::MessageBox(QStringLiteral("VeltMGR Dll ERROR!"), QStringLiteral("Velt 2.1"));
            return;
        case orbinal::CallStage::CreateFailed:
            orbinal::MessageBox(QStringLiteral("CoCreateInstance Failed."), QStringLiteral("Velt2.0"));
            return;
        case orbinal::CallStage::Returned:
            break;
    }
    if (call.result > 0) Reload();
}

void CSubjectView::OnDeleteSubject() {
    viewport()->update();
    if (!m_pMainFrame || m_nSelRow < 1 || m_nSelRow > m_nRowCount) return;
    if (RefusedAsReadOnly()) return;
    // A job of the subject that the agent still downloads, or whose hits
    // wait to be stored, is named in the question.
    const QString jobs = JobsWaitingUnder(m_pRows[size_t(m_nSelRow)].subject_id);
    if (orbinal::MessageBox(jobs + m_pMainFrame->TextAt(120), kCaption21, velt::forms::vbYesNo) != velt::forms::vbYes)
        return;
    const SubjectRow row = m_pRows[size_t(m_nSelRow)];
    orbinal::TreeMenuCall call;
    call.menuIndex = 8;
    call.subjectId = row.subject_id;
    call.msg1 = m_strSelText;
    orbinal::CallTreeMenu(call);
    m_pMainFrame->EndBusyCursor();
    switch (call.stage) {
        case orbinal::CallStage::ComFailed:
            return;
        case orbinal::CallStage::CreateFailed:
            orbinal::MessageBox(QStringLiteral("CoCreateInstance Failed."), orbinal::kAppTitle);
            return;
        case orbinal::CallStage::CallFailed:
            orbinal::MessageBox(QStringLiteral("VeltMGR Dll ERROR!"), kCaption21);
            return;
        case orbinal::CallStage::Returned:
            break;
    }
    // The parent comes before the subject in the rows, so its row is the same
    // after the reload.
    m_nRevealRow = FindRowBySubjectId(row.parent);
    if (call.result <= 0) return;
    Reload();
    if (m_hRoot) {
        setCurrentItem(m_hRoot);
        m_hRoot->setExpanded(true);
    }
}

void CSubjectView::OnChangeSubject() {
    if (!m_pMainFrame || m_nSelRow < 1 || m_nSelRow > m_nRowCount) return;
    if (RefusedAsReadOnly()) return;
    const std::int32_t subjectId = m_pRows[size_t(m_nSelRow)].subject_id;
    const QString dsn = QString::fromLatin1(COdbcQuery::kDataSource);
    const QString user = QString::fromLatin1(COdbcQuery::kUser);
    const QString password = QString::fromLatin1(COdbcQuery::kPassword);

    COdbcQuery read(dsn, user, password);
    if (read.Execute("select subject_name, owner, comment from ArcSubjectTree where subject_id = ?", {subjectId}) !=
        COdbcQuery::SQL_SUCCESS) {
        orbinal::MessageBox(QStringLiteral("Query Error."), kCaption21);
        return;
    }
    CSubjectInfoDlg dialog(this);
    while (read.Fetch() == COdbcQuery::SQL_SUCCESS) {
        dialog.m_strSubject = read.GetColumn(1);
        dialog.m_strOwner = read.GetColumn(2);
        dialog.m_strComment = read.GetColumn(3);
    }
    read.ResetStatement();

    for (;;) {
        if (RunDialog(*this, dialog) != QDialog::Accepted) return;
        if (!dialog.m_strSubject.isEmpty()) break;
        orbinal::MessageBox(m_pMainFrame->TextAt(97), kCaption21);
    }
    // The texts are bound, never spliced into the statement: quotes are
    // stored as typed and no text can reach other columns. An empty owner or
    // comment is stored as NULL.
    const auto orNull = [](const QString& text) {
        return text.isEmpty() ? velt::db::Variant::null() : velt::db::Variant(text.toStdString());
    };
    COdbcQuery write(dsn, user, password);
    if (write.Execute("update ArcSubjectTree set subject_name = ?, owner = ?, comment = ? where subject_id = ?",
                      {velt::db::Variant(dialog.m_strSubject.toStdString()), orNull(dialog.m_strOwner),
                       orNull(dialog.m_strComment), subjectId}) != COdbcQuery::SQL_SUCCESS) {
        // A file that can only be read says so; any other failure as before.
        if (velt::db::saysReadOnlyDatabase(write.m_pszError))
            TellReadOnly(kCaption21, velt::db::readOnlySentenceIn(write.m_pszError));
        else
            orbinal::MessageBox(QStringLiteral("Query Error."), kCaption21);
        return;
    }
    m_nRevealRow = m_nSelRow;
    Reload();
    write.ResetStatement();
}

void CSubjectView::RequestAgent(int id) {
    if (!m_pMainFrame) return;
    velt::win::UINT message = 0;
    QString failure = QStringLiteral("Error GetJobId");
    bool repaintBefore = true;
    switch (id) {
        case ID_FREE_SITE:
            message = velt::WM_VELT_AGENT_FREE_SEARCH;
            failure = QStringLiteral("Error Get Job Id");
            repaintBefore = false;
            break;
        case ID_PAID_SITE:
            message = velt::WM_VELT_AGENT_PAID_SEARCH;
            repaintBefore = false;
            break;
        case ID_FILE_IMPORT:
            message = velt::WM_VELT_AGENT_FILE_IMPORT;
            break;
        case ID_ZUNO_IMPORT:
            message = velt::WM_VELT_AGENT_ZUNO_IMPORT;
            break;
        default:
            return;
    }
    if (repaintBefore) viewport()->update();
    const std::int32_t subjectId = m_pMainFrame->m_nSubjectId;
    std::int32_t jobId = 0;
    bool createFailed = false;
    QString refusal;
    const bool gotJob = orbinal::GetNewJobId(subjectId, &jobId, &createFailed, &refusal);
    m_pMainFrame->EndBusyCursor();
    if (!gotJob) {
        // A request without a job would make the agent work under no job:
        // nothing is sent. A file that can only be read says so.
        if (createFailed)
            orbinal::MessageBox(QStringLiteral("CoCreateInstance Failed."), orbinal::kAppTitle);
        else if (velt::db::saysReadOnlyDatabase(refusal.toStdString()))
            TellReadOnly(orbinal::kAppTitle, velt::db::readOnlySentenceIn(refusal.toStdString()));
        else
            orbinal::MessageBox(failure, orbinal::kAppTitle);
        return;
    }
    velt::win::HWND agent = velt::win::FindWindow(velt::kAgentWindowClass);
    if (!agent) {
        orbinal::StartSystemProgram(QStringLiteral("veltagent"), QStringLiteral("agent"), m_pMainFrame->m_strWorkDir);
        agent = WaitForAgentWindow(s_agentStartWait);
    }
    if (!agent) {
        orbinal::MessageBox(orbinal::ShellString(orbinal::IDS_AGENT_NOT_STARTED), orbinal::kAppTitle);
    } else {
        velt::win::SendMessage(agent, message, velt::win::WPARAM(jobId), velt::win::LPARAM(subjectId));
    }
    if (!repaintBefore) viewport()->update();
}

void CSubjectView::OpenWizard() {
    CAnalysisView* analysis =
        m_pMainFrame && m_pMainFrame->m_wndLeftPane ? m_pMainFrame->m_wndLeftPane->GetView<CAnalysisView>() : nullptr;
    if (analysis) analysis->OpenWizard();
}

void CSubjectView::OnFiltering() {
    RunTreeMenu(ID_FILTERING);
}

void CSubjectView::OnOpenDatabase() {
    if (!m_pMainFrame) return;
    m_pMainFrame->OnOpenDatabase();
    if (m_hRoot) m_hRoot->setExpanded(true);
    viewport()->update();
}
