/*
 * Shows one subject's row from ArcSubjectTree in locked boxes above a grid of its ArcJobLog rows.
 * The constructor lays out the controls and connects the buttons; Form_Load then reads the
 * subject, fills the boxes and calls FillJobHistory for the grid. Both queries are bound to
 * lngSubjectId, so it must be set before the load. They also go through the same recordset from
 * sharedRs, so the first is closed before the second is opened. An exception in either read goes
 * no further than its method, which ends the busy state and closes the recordset.
 */
#include "datamgr/tools/frmTreeInfo.h"

#include "datamgr/codes/DialogLook.h"
#include "datamgr/core/global/Global.h"

namespace velt::mgr::tools {

namespace {

using velt::forms::runUserHandler;

// The classic scheme's inactive window border and active title bar: the
// locked boxes read as labels of the subject, not as fields to edit.
constexpr long kLockedBack = velt::forms::RGB(212, 208, 200);
constexpr long kLockedText = velt::forms::RGB(10, 36, 106);

// Must match the number of columns in FillJobHistory's SELECT, which reads fields 0 to 7. The last
// index, 7, is job_desc.
constexpr int kHistoryColumns = 8;

// The length is tested first, so the loop never reads past the end of a short text.
bool digitsAt(const std::string& s, std::size_t from, std::size_t count) {
    if (s.size() < from + count) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

}  // namespace

// Only the shape is checked, not the calendar: "2024-03-05 14:07:33" gives "24-03-05 14:07", while
// "2024-99-99" passes as a date too.
std::string jobDateText(const std::string& stored) {
    // "YYYY-MM-DD" possibly followed by " HH:MM[:SS]".
    if (!digitsAt(stored, 0, 4) || stored.size() < 10 || stored[4] != '-' || stored[7] != '-' ||
        !digitsAt(stored, 5, 2) || !digitsAt(stored, 8, 2))
        return stored;
    // Eight characters from index 2 drop the century: "2024-03-05" becomes "24-03-05".
    std::string out = stored.substr(2, 8) + " ";
    // Sixteen is the length of "YYYY-MM-DD HH:MM", so indexes 10 and 13 exist once it is met.
    // Whatever follows the minutes is ignored, and a date with no time of this shape is shown at
    // 00:00.
    if (stored.size() >= 16 && stored[10] == ' ' && digitsAt(stored, 11, 2) && stored[13] == ':' &&
        digitsAt(stored, 14, 2))
        out += stored.substr(11, 5);
    else
        out += "00:00";
    return out;
}

frmTreeInfo::frmTreeInfo() {
    using namespace velt::forms;
    setSubjectDialogLook(*this, 10185, 8265, vbFixedSingle);

    TabStrip1 = new TabStrip(this);
    TabStrip1->Move(120, 120, 9945, 7440);
    Frame1 = new Frame(this);
    Frame1->Move(240, 600, 9705, 2400);
    // The pointers are taken by reference so that the members themselves are set. Frame1 must
    // exist before the first call, being the parent of each label and box.
    const auto row = [this](int top, Label*& label, TextBox*& box, int height) {
        label = new Label(Frame1);
        label->Move(240, top + 45, 1080, 255);
        box = new TextBox(Frame1);
        box->Move(1440, top, 8040, height);
        box->setLocked(true);
        box->setBackColor(kLockedBack);
        box->setForeColor(kLockedText);
    };
    row(300, lblSubject, txtSubject, 315);
    row(720, lblOwner, txtOwner, 315);
    row(1140, lblDesc, txtDesc, 1080);
    txtDesc->setMultiLine(true);
    txtDesc->Move(1440, 1140, 8040, 1080);

    msgFG1 = new velt::grid::FlexGrid(this);
    msgFG1->setLeft(240);
    msgFG1->setTop(3120);
    msgFG1->setWidth(9705);
    msgFG1->setHeight(4320);

    cmdHelp = new CommandButton(this);
    cmdHelp->Move(6225, 7740, 1200, 375);
    cmdOk = new CommandButton(this);
    cmdOk->Move(7545, 7740, 1200, 375);
    cmdClose = new CommandButton(this);
    cmdClose->Move(8865, 7740, 1200, 375);

    QObject::connect(cmdOk, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdOk_Click(); }); });
    QObject::connect(cmdClose, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdClose_Click(); }); });
}

void frmTreeInfo::Form_Load() {
    try {
        EnsureDatabase();
        std::string owner;
        std::string comment;
        velt::db::Recordset& rs = sharedRs();
        const std::string sql = "SELECT subject_name,owner,comment FROM ArcSubjectTree WHERE subject_id = ?";
        sharedConn().openRecordset(rs, sql, {lngSubjectId});
        // If no row comes back, owner and comment stay empty and strSubjectName keeps its former
        // value.
        for (; !rs.eof(); rs.moveNext()) {
            strSubjectName = NVL(rs.field(0), velt::db::Variant("")).toString();
            owner = NVL(rs.field(1), velt::db::Variant("")).toString();
            comment = NVL(rs.field(2), velt::db::Variant("")).toString();
        }
        // Closed here because FillJobHistory opens the same shared recordset with its own query.
        rs.close();

        setCaption(subjectDialogCaption(strSubjectName));
        centreOnScreen(*this);
        lblSubject->setCaption(LoadResString(1319));
        lblOwner->setCaption(LoadResString(1320));
        lblDesc->setCaption(LoadResString(1321));
        txtSubject->setText(strSubjectName);
        txtOwner->setText(owner);
        txtDesc->setText(comment);
        cmdOk->setCaption(LoadResString(1250));
        // Nothing is lost by hiding it: cmdOk_Click only unloads, just as cmdClose_Click does.
        cmdOk->setVisible(false);
        cmdClose->setCaption(LoadResString(1251));
        cmdHelp->setCaption(LoadResString(1252));
        cmdHelp->setVisible(false);

        // Handles its own exceptions, so a failed history read still leaves the subject's boxes
        // filled.
        FillJobHistory();
        EndBusy();
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
    }
}

// In SQL a comparison with NULL is not true, so the query also leaves out rows whose job_type is
// NULL and rows whose quantities are both NULL.
void frmTreeInfo::FillJobHistory() {
    try {
        TabStrip1->Tabs(1).setCaption(LoadResString(1126));
        msgFG1->setFormatString(LoadResString(1000));
        msgFG1->setFixedCols(0);

        velt::db::Recordset& rs = sharedRs();
        // The date is formatted from its stored text; rows of the same
        // second come newest first too.
        const std::string sql =
            "SELECT reg_date, job_type, collected_qty, inserted_qty, dup_qty_self, dup_qty_prev, invalid_qty, "
            "job_desc FROM ArcJobLog WHERE subject_id = ? AND job_type <> 'ZUNO' "
            "AND (inserted_qty > 0 OR collected_qty > 0 OR inserted_qty < 0) ORDER BY reg_date DESC, job_id DESC";
        sharedConn().openRecordset(rs, sql, {lngSubjectId});
        const int n = static_cast<int>(rs.recordCount());
        // Row 0 is kept for the headings, so three jobs make four rows with the data in 1 to 3,
        // and an empty history leaves the heading row alone.
        msgFG1->setRows(n + 1);
        msgFG1->setColWidth(kHistoryColumns - 1, 4000);
        // Both limits are needed: i keeps the writes inside the rows just made, and eof stops the
        // reading if fewer rows arrive than were counted.
        for (int i = 1; i <= n && !rs.eof(); ++i, rs.moveNext()) {
            for (int j = 0; j < kHistoryColumns; ++j) {
                const velt::db::Variant& v = rs.field(j);
                // A NULL quantity becomes an empty cell rather than a 0. A NULL date also stays
                // empty, since jobDateText returns a text that is not a date unchanged.
                std::string cell = v.isNull() ? std::string() : v.toString();
                if (j == 0) cell = jobDateText(cell);
                msgFG1->setTextMatrix(i, j, cell);
            }
        }
        rs.close();
        msgFG1->setColWidth(1, 1500);
    } catch (const std::exception&) {
        EndBusy();
        closeSharedRsIfOpen();
    }
}

void frmTreeInfo::cmdOk_Click() {
    Unload();
}

void frmTreeInfo::cmdClose_Click() {
    Unload();
}

}  // namespace velt::mgr::tools
