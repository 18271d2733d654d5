/*
 * Lists a subject's marked applications with their priority numbers and records the chosen number
 * as a job for the agent. Form_Load builds the working tables and calls FillPriorityList, which
 * fills the list box and priorityNums side by side. OK and a double click both end in cmdOk_Click,
 * which uses the selected index to find the number in priorityNums. The job row is committed
 * before its id goes to StartAgentJob. lngSubjectId must be set before the load, as the builds,
 * the query and the recorded row all use it.
 */
#include "datamgr/tools/frmZUNO.h"

#include "datamgr/codes/DialogLook.h"
#include "datamgr/core/db/WorkScope.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/Global.h"
#include "platform/forms/MsgBox.h"

namespace velt::mgr::tools {

namespace {

using velt::forms::runUserHandler;

}  // namespace

frmZUNO::frmZUNO() {
    using namespace velt::forms;
    setSubjectDialogLook(*this, 4815, 7815);

    TabStrip1 = new TabStrip(this);
    TabStrip1->Move(120, 120, 4575, 6960);
    Frame2 = new Frame(this);
    Frame2->Move(240, 600, 4335, 6360);
    lst1Item = new ListBox(Frame2);
    lst1Item->Move(120, 300, 4095, 5880);
    cmdOk = new CommandButton(this);
    cmdOk->Move(2175, 7260, 1200, 375);
    cmdClose = new CommandButton(this);
    cmdClose->Move(3495, 7260, 1200, 375);

    QObject::connect(cmdOk, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdOk_Click(); }); });
    QObject::connect(lst1Item, &ListBox::DblClick, this, [this] { runUserHandler([this] { lst1Item_DblClick(); }); });
    QObject::connect(cmdClose, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdClose_Click(); }); });
}

void frmZUNO::Form_Load() {
    try {
        EnsureDatabase();
        strSubjectName = GetSubjectName(lngSubjectId);
        setCaption(subjectDialogCaption(strSubjectName));
        centreOnScreen(*this);
        TabStrip1->Tabs(1).setCaption(LoadResString(1312));
        Frame2->setCaption(LoadResString(1313));
        cmdOk->setCaption(LoadResString(1250));
        cmdClose->setCaption(LoadResString(1251));

        // The working tables hold whatever subject was built last, and
        // another program may build them for its own subject between our
        // builds and our reading: build them for this one and read them
        // held steady (the reading done again when one was rebuilt
        // meanwhile).
        ShowProgress(-1);
        m_workTables = charts::WorkTableUse();
        charts::runOnSteadyWorkTables(sharedConn().conn(), m_workTables, charts::UseCheck::AfterWork, [this] {
            // Both tables are built before the list is filled, because its query joins them.
            charts::BuildSubjectAppl(lngSubjectId, 3);
            charts::BuildApplPriority(lngSubjectId, 3);
            FillPriorityList();
        });
        CloseProgress();
        EndBusy();
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
        // Closes the progress display on the failure path too, since the exception may have
        // skipped the call above.
        CloseProgress();
    }
}

void frmZUNO::FillPriorityList() {
    try {
        EnsureDatabase();
        // The list and the numbers are emptied together, because this method can run again when
        // the reading is repeated; otherwise the lines would appear twice.
        lst1Item->Clear();
        priorityNums.clear();
        velt::db::Recordset& rs = sharedRs();
        const std::string sql =
            "SELECT a.appl_num, b.priority_num FROM SubjectAppl a, ApplPriority b "
            "WHERE a.subject_id = ? AND a.rv1 = '1' AND a.appl_num = b.appl_num "
            "ORDER BY a.appl_num, b.priority_num";
        // The join gives one line for each pair: an application with two priority rows appears
        // twice, and one with no row in ApplPriority does not appear.
        sharedConn().openRecordset(rs, sql, {lngSubjectId});
        for (; !rs.eof(); rs.moveNext()) {
            const std::string applNum = NVL(rs.field(0), velt::db::Variant("")).toString();
            const std::string priority = NVL(rs.field(1), velt::db::Variant("")).toString();
            // Appended in the same step as the list line, so index i means the same row in both.
            // The list box must therefore keep the order in which lines are added.
            priorityNums.push_back(priority);
            lst1Item->AddItem(applNum + "(" + priority + ")");
        }
        rs.close();
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
    }
}

void frmZUNO::lst1Item_DblClick() {
    cmdOk_Click();
}

void frmZUNO::cmdOk_Click() {
    const int line = lst1Item->ListIndex();
    // A negative index means that no line is selected. The upper test keeps the lookup below
    // inside the vector.
    if (line < 0 || line >= static_cast<int>(priorityNums.size())) {
        velt::forms::MsgBox(LoadResString(1314), velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
        return;
    }
    const std::string& priority = priorityNums[static_cast<std::size_t>(line)];
    // A line without a priority number, shown as "KR1()", records no job and calls no agent; the
    // dialog just closes.
    if (!priority.empty()) {
        std::int32_t jobId = 0;
        try {
            EnsureDatabase();
            WorkScope scope(sharedConn().conn());
            sharedConn().execute(
                "INSERT INTO ArcJobLog(subject_id, job_type, job_desc, reg_date) VALUES(?, 'ZUNO', ?, ?)",
                {lngSubjectId, priority, nowText()});
            // Read straight after the INSERT on the same connection, since a later insert there
            // would replace the value.
            jobId = static_cast<std::int32_t>(sharedConn().lastInsertId());
            scope.commit();
        } catch (const std::exception& e) {
            // Nothing was recorded, so the agent is told nothing; the dialog
            // stays open for another try.
            ShowActionFailed(e.what());
            return;
        }
        // Set only after the commit, so it never holds the id of a row that was not kept.
        lngJobId = jobId;
        // Called after the commit so that the row is already in the database when the agent
        // receives its id. The dialog closes whether or not the agent could be started.
        if (!StartAgentJob(jobId)) ShowAgentNotRunning();
    }
    Unload();
}

void frmZUNO::cmdClose_Click() {
    Unload();
}

}  // namespace velt::mgr::tools
