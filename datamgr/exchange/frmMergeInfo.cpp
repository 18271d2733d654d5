/*
 * Lays out the merge information dialog and fills its labels while it loads. Form_Load fixes the
 * sequence for the whole family: openSource may end the load, then the current subject's stored
 * figures are shown, then targetFigures supplies those of the chosen subject, and countAfter gives
 * the two live counts behind the last two labels. frmMergeInfo answers both calls from the
 * analysis database. The queries for stored figures share one record set, so each must close it
 * before the next one opens it.
 */
#include "datamgr/exchange/frmMergeInfo.h"

#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/intake/IntakeSql.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Constants.h"
#include "platform/forms/Screen.h"

namespace velt::mgr::exchange {

using namespace velt::forms;

MergeInfoForm::MergeInfoForm() {
    setBorderStyle(vbFixedDialog);
    setMinButton(false);
    setMaxButton(false);
    setShowInTaskbar(false);
    setFont(vbFont("굴림체", 9));
    setWidth(6030);
    setHeight(4695);

    TabStrip1 = new TabStrip(this);
    TabStrip1->Move(120, 240, 5775, 3855);
    fraSource = new Frame(this);
    fraSource->Move(240, 720, 5535, 840);
    lblSource = new Label(fraSource);
    lblSource->Move(600, 375, 4815, 255);
    lblSource->setCaption("Source");
    fraDestination = new Frame(this);
    fraDestination->Move(240, 1680, 5535, 735);
    lblDestination = new Label(fraDestination);
    lblDestination->Move(600, 360, 4815, 255);
    lblDestination->setCaption("Destinaton");
    fraAfter = new Frame(this);
    fraAfter->Move(240, 2640, 5535, 1215);
    lblAfter = new Label(fraAfter);
    lblAfter->Move(600, 360, 4815, 255);
    lblAfter->setCaption("lblAfter");
    lblAfter1 = new Label(fraAfter);
    lblAfter1->Move(600, 720, 4815, 375);
    lblAfter1->setCaption("lblAfter1");
    cmdHelp = new CommandButton(this);
    cmdHelp->Move(2640, 4200, 1575, 375);
    cmdClose = new CommandButton(this);
    cmdClose->Move(4320, 4200, 1575, 375);
    // The frames are children of the form, not of the strip, and lie within its area; putting the
    // strip at the bottom of the stacking order keeps them visible and clickable.
    TabStrip1->lower();

    QObject::connect(cmdClose, &CommandButton::Click, this, [this] { runUserHandler([this] { cmdClose_Click(); }); });
}

std::string subjectFigures(const std::string& name, const std::string& total, const std::string& filtered) {
    return name + "(" + LoadResString(1146) + " = " + total + "/" + filtered + ")";
}

void MergeInfoForm::Form_Load() {
    try {
        EnsureDatabase();
        setCaption(std::string(kMessageTitle) + " - " + strSubjectName);
        Move((Screen.Width() - Width()) / 2, (Screen.Height() - Height()) / 2);
        TabStrip1->Tabs(1).setCaption(LoadResString(1063));
        fraDestination->setCaption(LoadResString(1065));
        fraSource->setCaption(LoadResString(1064));
        // Strings 1053 and 1054 also caption the two option buttons of the file merge dialog, so
        // this frame repeats the choice made there.
        fraAfter->setCaption(LoadResString(intOptFilter == 1 ? 1053 : 1054) + " " + LoadResString(1066));
        cmdClose->setCaption(LoadResString(1251));
        cmdHelp->setCaption(LoadResString(1252));
        cmdHelp->setVisible(false);
        if (!openSource()) {
            // The file merge's Preview begins the busy state before it shows this form, so each
            // way out of the load has to end it.
            EndBusy();
            return;
        }
        // The figures of one file: no other opening replaces it meanwhile.
        const SharedConnectionUse sourceUse(SharedConnection::Source);

        velt::db::Recordset& rs = sharedRs();
        intake::openRows(rs, "SELECT cnt_total, cnt_filtered FROM ArcSubjectTree WHERE subject_id = ?", {lngSubjectId});
        // NVLField is given only the column name, not the record set, so both figures are read
        // before the shared set is closed.
        const std::string total = NVLField("cnt_total", "0").toString();
        const std::string filtered = NVLField("cnt_filtered", "0").toString();
        rs.close();
        lblSource->setCaption(subjectFigures(strSubjectName, total, filtered));

        std::string targetTotal, targetFiltered;
        targetFigures(targetTotal, targetFiltered);
        lblDestination->setCaption(subjectFigures(strSubjectNameTarget, targetTotal, targetFiltered));

        // The duplicates come from the rows themselves, never from stored
        // counts, which may be stale: A + B - U is then the number of the
        // chosen patents that the current subject holds already.
        const std::int64_t current =
            intake::count("SELECT count(DISTINCT appl_num) FROM ApplMain WHERE subject_id = ?", {lngSubjectId});
        std::int64_t chosen = 0, together = 0;
        countAfter(chosen, together);
        lblAfter->setCaption(LoadResString(1147) + " = " + std::to_string(together) + " " + LoadResString(1149));
        // With 100 numbers held now, 30 chosen and 110 together, this shows 100 + 30 - 110 = 20
        // duplicates.
        lblAfter1->setCaption(LoadResString(1148) + " = " + std::to_string(current + chosen - together) + " " +
                              LoadResString(1149));
        EndBusy();
    } catch (const std::exception&) {
        // The labels not yet set keep their first texts.
        EndBusy();
        // The failure may have come while either shared record set was open, or before one
        // existed, hence the null tests; left open, they would stay so after this dialog.
        if (gRs && gRs->isOpen()) gRs->close();
        if (gRsSource && gRsSource->isOpen()) gRsSource->close();
    }
}

void MergeInfoForm::cmdClose_Click() {
    Unload();
}

void frmMergeInfo::targetFigures(std::string& total, std::string& filtered) {
    velt::db::Recordset& rs = sharedRs();
    intake::openRows(rs, "SELECT cnt_total, cnt_filtered FROM ArcSubjectTree WHERE subject_id = ?",
                     {lngSubjectIdTarget});
    total = NVLField("cnt_total", "0").toString();
    filtered = NVLField("cnt_filtered", "0").toString();
    rs.close();
}

void frmMergeInfo::countAfter(std::int64_t& chosen, std::int64_t& together) {
    // The filter narrows the chosen subject only; the current subject's rows count whether flagged
    // or not. If the current subject holds 1, 2, 3 and the chosen one 3 and 4 with only 4 flagged,
    // the filtered choice gives chosen = 1 and together = 4, so no duplicates. Rows with a Null
    // number are left out, since count(DISTINCT) skips Null.
    const std::string filter = intOptFilter == 1 ? "" : " AND filter_flag = 1";
    chosen = intake::count("SELECT count(DISTINCT appl_num) FROM ApplMain WHERE subject_id = ?" + filter,
                           {lngSubjectIdTarget});
    together = intake::count("SELECT count(DISTINCT appl_num) FROM ApplMain WHERE subject_id = ? OR (subject_id = ?" +
                                 filter + ")",
                             {lngSubjectId, lngSubjectIdTarget});
}

}  // namespace velt::mgr::exchange
