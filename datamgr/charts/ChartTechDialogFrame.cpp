/*
 * Turns the classification and level chosen in two boxes into one grouped query whose rows become
 * the items of the list beside them. setCaptions must run before restoreOptions, because a stored
 * classification is selected by its position among the entries added there. fillCodeItems reads
 * both boxes itself, so they must be set before it runs. After the load, a click on Combo1 renews
 * the levels and a click on Combo2 renews the list through InitializeFormData. While intLoading is
 * 1 both click handlers do nothing, and the restore fills the level box by calling FillLevelCombo
 * directly.
 */
#include "datamgr/charts/ChartTechDialogFrame.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"

namespace velt::mgr::charts {

namespace {

template <class Control>
void place(Control* control, const TwipsRect& r) {
    control->Move(r.left, r.top, r.width, r.height);
}

// The class of a symbol at each level (substr loses the column's
// collation, so grouping names it; equal counts are ordered by class).
std::string distinctClasses(const std::string& expression, const char* table) {
    // The inner DISTINCT leaves one row per class and patent before the outer count. A patent with
    // "A61K" and "A61P" counts once under "A61" when cut to three characters, but once under each
    // when cut to four. The only parameter is the subject id.
    return "SELECT cls, count(*) FROM SubjectAppl a, (SELECT DISTINCT " + expression + " COLLATE NOCASE AS cls, " +
           "appl_num FROM " + table + ") b WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num " +
           "GROUP BY cls COLLATE NOCASE ORDER BY count(*) DESC, cls COLLATE NOCASE";
}

ItemListSpec techList(TwipsRect topNLabel, TwipsRect topN) {
    ItemListSpec spec;
    spec.frame = {360, 1920, 3855, 4455};
    spec.list = {120, 240, 3615, 3630};
    spec.topNLabel = topNLabel;
    spec.topN = topN;
    spec.allBox = {1080, 6000, 735, 255};
    spec.selectionWordId = 1191;  // "코드"
    return spec;
}

}  // namespace

ChartTechDialogFrame::ChartTechDialogFrame(const char* chartId, TwipsRect topNLabel, TwipsRect topN, int defaultLevel)
    : ChartTechDialogFrame(TechLayout{
          {chartId, 4440, 7065, {240, 240, 4095, 6255}, {1080, 6600, 1575, 375}, {2760, 6600, 1575, 375}, false, true},
          {360, 600, 3855, 1215},
          {120, 360, 1335, 255},
          {1320, 270, 2295, 300},
          {120, 780, 1335, 255},
          {1320, 720, 2295, 300},
          techList(topNLabel, topN),
          defaultLevel}) {}

ChartTechDialogFrame::ChartTechDialogFrame(const TechLayout& layout)
    : ChartDialogFrame(layout.form), m_defaultLevel(layout.defaultLevel) {
    techFrame = new velt::forms::Frame(this);
    place(techFrame, layout.frame);
    Label2 = new velt::forms::Label(techFrame);
    place(Label2, layout.kindLabel);
    Combo1 = new velt::forms::ComboBox(techFrame, velt::forms::vbComboDropdownList);
    place(Combo1, layout.kindBox);
    Label3 = new velt::forms::Label(techFrame);
    place(Label3, layout.levelLabel);
    Combo2 = new velt::forms::ComboBox(techFrame, velt::forms::vbComboDropdownList);
    place(Combo2, layout.levelBox);
    // This is the form's list 0, which restoreOptions and fillCodeItems address as itemList(0).
    Frame2 = addItemList(layout.list).frame;

    QObject::connect(Combo1, &velt::forms::ComboBox::Click, this,
                     [this] { velt::forms::runUserHandler([this] { Combo1_Click(); }); });
    QObject::connect(Combo2, &velt::forms::ComboBox::Click, this,
                     [this] { velt::forms::runUserHandler([this] { Combo2_Click(); }); });
}

std::optional<TechScheme> ChartTechDialogFrame::scheme() const {
    return techSchemeOfIndex(Combo1->ListIndex());
}

int ChartTechDialogFrame::level() const {
    return Combo2->ListIndex();
}

void ChartTechDialogFrame::setCaptions() {
    techFrame->setCaption(LoadResString(1192));
    Label2->setCaption(LoadResString(1024));
    Label3->setCaption(LoadResString(1189));
    Combo1->Clear();
    // Entries are added in enum order, so a list index equals the TechScheme value. scheme() and
    // restoreScheme convert between the two on that basis.
    for (int i = 0; i < kTechSchemeCount; ++i) Combo1->AddItem(techSchemeText(static_cast<TechScheme>(i)));
    Combo2->Clear();
}

void ChartTechDialogFrame::restoreOptions() {
    // Both stay Empty when the subject has no conditions row, which restoreScheme treats as a
    // first opening and answers with the defaults.
    velt::db::Variant sel1;
    velt::db::Variant sel2;
    readRows("SELECT sel1, sel2 FROM " + sumTable() + " WHERE subject_id = ?", {lngSubjectId},
             [&](const velt::db::Recordset& rs) {
                 sel1 = rs.field(0);
                 sel2 = rs.field(1);
             });
    restoreScheme(sel1, sel2);
    itemList(0).addTopNChoices();
}

void ChartTechDialogFrame::restoreScheme(const velt::db::Variant& sel1, const velt::db::Variant& sel2) {
    if (sel1.isEmpty() || sel1.isNull()) {
        Combo1->setListIndex(0);
        FillLevelCombo();
        // The bound matters because the number of levels comes from the derived dialog's
        // levelTexts; a default beyond them leaves no level chosen.
        if (m_defaultLevel < Combo2->ListCount()) Combo2->setListIndex(m_defaultLevel);
        return;
    }
    Combo1->setListIndex(static_cast<int>(techSchemeOfText(sel1.toString()).value_or(TechScheme::Ipc)));
    FillLevelCombo();
    // Without a stored level, or with a text that matches no entry, no level is selected. The list
    // then stays empty and checkOptions refuses OK until the user picks one.
    if (sel2.isNull() || sel2.isEmpty()) return;
    for (int i = 0; i < Combo2->ListCount(); ++i) {
        if (Combo2->List(i) == sel2.toString()) {
            Combo2->setListIndex(i);
            break;
        }
    }
}

void ChartTechDialogFrame::fillCodeItems(std::int16_t rebuildSteps, bool usClassWithoutSlashIsUnknown) {
    ChartItemList& list = itemList(0);
    // Cleared before the early returns, so a missing classification or level leaves an empty list
    // instead of the previous items.
    list.clear(false);
    const std::optional<TechScheme> chosen = scheme();
    if (!chosen) return;
    const int lv = level();
    if (techSchemeHasLevels(*chosen) && lv < 0) return;

    std::string sql;
    switch (*chosen) {
        case TechScheme::Ipc: {
            // ApplIpc has to be brought up to date before the query below reads it;
            // gintTable1Built keeps later fills of the same opening from rebuilding it.
            rebuildOnDemand(gintTable1Built, [this, rebuildSteps] { BuildApplIpc(lngSubjectId, rebuildSteps); });
            // The level index selects the prefix length: "A61K 31/00" gives "A" at 0, "A61" at 1
            // and "A61K" at 2. Index 4 lies past the array and takes the whole code.
            static const int kLengths[] = {1, 3, 4, 8};
            sql = distinctClasses(lv < 4 ? leadingChars("ipc", kLengths[lv]) : std::string("ipc"), "ApplIpc");
            break;
        }
        case TechScheme::TechCode: {
            // Level index 0 means one character, index 1 two, and so on. Patents with a NULL code
            // form one group, and IFNULL sorts it among equal counts under the "UnKnown" text it
            // is given below.
            const std::string cls = leadingChars("code_tech", lv + 1);
            sql = "SELECT " + cls + ", count(*) FROM SubjectAppl WHERE subject_id = ? AND filter_flag = 1 GROUP BY " +
                  cls + " COLLATE NOCASE ORDER BY count(*) DESC, IFNULL(" + cls + ", 'UnKnown') COLLATE NOCASE";
            break;
        }
        case TechScheme::UsClass:
            rebuildOnDemand(gintTable2Built, [this, rebuildSteps] { BuildApplUscode(lngSubjectId, rebuildSteps); });
            if (lv == 0) {
                // The cut keeps the slash: "424/400" has it at position 4 and gives "424/".
                // Without a slash instr returns 0 and the result is an empty string, which NULLIF
                // turns into NULL so that the row loop names it "UnKnown".
                const std::string cls = "substr(uscode, 1, instr(uscode, '/'))";
                sql = distinctClasses(usClassWithoutSlashIsUnknown ? "NULLIF(" + cls + ", '')" : cls, "ApplUscode");
            } else {
                // There is no DISTINCT here, so a patent with two rows of the same code adds two
                // to its count.
                sql =
                    "SELECT b.uscode, count(*) FROM SubjectAppl a, ApplUscode b WHERE a.subject_id = ? "
                    "AND a.filter_flag = 1 AND a.appl_num = b.appl_num GROUP BY b.uscode "
                    "ORDER BY count(*) DESC, b.uscode";
            }
            break;
        case TechScheme::Importance:
            // The join on root and code drops codes not defined for the patent's root. A NULL code
            // equals nothing and drops out too, so this kind yields no "UnKnown" item from missing
            // codes.
            sql =
                "SELECT a.code_importance, count(*) FROM SubjectAppl a, CodeImportance b WHERE a.subject_id = ? "
                "AND a.filter_flag = 1 AND a.root_id = b.root_id AND a.code_importance = b.code "
                "GROUP BY a.code_importance ORDER BY count(*) DESC, a.code_importance";
            break;
        case TechScheme::TechValue:
            sql =
                "SELECT a.code_value, count(*) FROM SubjectAppl a, CodeValue b WHERE a.subject_id = ? "
                "AND a.filter_flag = 1 AND a.root_id = b.root_id AND a.code_value = b.code "
                "GROUP BY a.code_value ORDER BY count(*) DESC, a.code_value";
            break;
    }
    readRowsKept(sql, {lngSubjectId}, [&](const std::vector<velt::db::Variant>& row) {
        // The displayed text also serves as the code, so "UnKnown" is what a saved choice holds
        // for the NULL group.
        const std::string code = row[0].isNull() ? std::string("UnKnown") : row[0].toString();
        list.addItem(code, code, row[1].toString());
    });
    // Ticks are matched against items already in the list, so this has to follow the fill.
    list.restoreTicks(sumTable(), lngSubjectId);
}

void ChartTechDialogFrame::FillLevelCombo() {
    // The previous classification may have disabled the box, so it is enabled again before the new
    // one is examined.
    Combo2->setEnabled(true);
    Combo2->Clear();
    const std::optional<TechScheme> chosen = scheme();
    if (!chosen) return;
    if (techSchemeHasLevels(*chosen)) {
        for (const std::string& text : levelTexts(*chosen)) Combo2->AddItem(text);
        // The item list is not touched on this path: it keeps the former classification's items
        // until a level is clicked, and meanwhile checkOptions refuses OK because no level is
        // chosen.
        return;
    }
    Combo2->setEnabled(false);
    // The load fills the list itself once the working tables are rebuilt.
    if (intLoading != 1) InitializeFormData();
}

void ChartTechDialogFrame::Combo1_Click() {
    if (intLoading == 1) return;
    FillLevelCombo();
    // Any value but 1 lets clicks through; 0 leaves the form ready for the next one.
    intLoading = 0;
}

void ChartTechDialogFrame::Combo2_Click() {
    if (intLoading == 1) return;
    InitializeFormData();
    intLoading = 0;
}

bool ChartTechDialogFrame::checkOptions() {
    const std::optional<TechScheme> chosen = scheme();
    // An index of -1 is normal for the codes without levels, whose level box is empty and
    // disabled, so only classifications with levels are refused.
    if (level() == -1 && chosen && techSchemeHasLevels(*chosen)) {
        ShowMessage(SelectionMessage(1189));
        return false;
    }
    return true;
}

}  // namespace velt::mgr::charts
