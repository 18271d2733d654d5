/*
 * Lists the classes of one classification at a coarse level with their counts, for a chart that
 * breaks the ticked ones down further. levelTexts fills the level combo, and fillItems turns the
 * position chosen there into one SQL statement, building the IPC or US code table only when that
 * scheme is picked. The positions in levelTexts and the lv cases in fillItems therefore have to be
 * changed together.
 */
#include "datamgr/charts/frmChart009Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart009.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/ComboBox.h"

namespace velt::mgr::charts {

namespace {

// Needs the filtered table under the alias a and binds one parameter; every statement built here
// uses it once, which is why readRowsKept gets only the subject id.
constexpr const char* kFiltered = " WHERE a.subject_id = ? AND a.filter_flag = 1";

// Patents with a symbol of each class of the level (distinct class-patent
// pairs), by count; equal counts are ordered by class.
std::string classesOf(const std::string& expression, const char* table) {
    // The inner DISTINCT makes a patent with two symbols of one class count once in it, while
    // symbols of two classes count in both. NOCASE merges spellings such as "h04l" and "H04L".
    return "SELECT cls, count(*) FROM SubjectAppl a, (SELECT DISTINCT " + expression + " COLLATE NOCASE AS cls, " +
           "appl_num FROM " + table + ") b" + kFiltered + " AND a.appl_num = b.appl_num " +
           "GROUP BY cls COLLATE NOCASE ORDER BY count(*) DESC, cls COLLATE NOCASE";
}

}  // namespace

frmChart009Condition::frmChart009Condition()
    : ChartTechDialogFrame("CHT009", {2040, 4095, 495, 255}, {2520, 4050, 855, 300}, 1) {
    Frame1 = techFrame;
}

std::vector<std::string> frmChart009Condition::levelTexts(TechScheme scheme) const {
    switch (scheme) {
        case TechScheme::Ipc:
            return {"All", "Section", "Class", "SubClass"};
        case TechScheme::TechCode:
            return {"ALL", LoadResString(1176), LoadResString(1177), LoadResString(1178)};
        case TechScheme::UsClass:
            return {"ALL", "Class"};
        default:
            // Importance code and technology characteristic have no levels; fillItems gives them a
            // single "All" item.
            return {};
    }
}

void frmChart009Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 4);
}

void frmChart009Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(false);
    const std::optional<TechScheme> chosen = scheme();
    if (!chosen) return;
    const int lv = level();
    // Besides leaving the list empty, this keeps a negative level from indexing kLengths.
    if (techSchemeHasLevels(*chosen) && lv < 0) return;

    // The inner join drops patents whose code is missing or not defined for their root subject, so
    // no "UnKnown" item arises from them.
    const std::string definedTech = std::string(" FROM SubjectAppl a, CodeTech b") + kFiltered +
                                    " AND a.root_id = b.root_id AND a.code_tech = b.code";
    std::string sql;
    switch (*chosen) {
        case TechScheme::Ipc: {
            // The flags stand for different tables from dialog to dialog: here the first is
            // ApplIpc and the second ApplUscode.
            rebuildOnDemand(gintTable1Built, [this] { BuildApplIpc(lngSubjectId, 4); });
            // Leading characters by level: Section 1, Class 3, SubClass 4. Entry 0 is a filler, as
            // "All" takes the other branch.
            static const int kLengths[] = {0, 1, 3, 4};
            if (lv == 0)
                sql = std::string(
                          "SELECT 'All', count(*) FROM SubjectAppl a, (SELECT DISTINCT ipc COLLATE NOCASE AS "
                          "ipc_, appl_num FROM ApplIpc) b") +
                      kFiltered + " AND a.appl_num = b.appl_num";
            else
                sql = classesOf(leadingChars("ipc", kLengths[lv]), "ApplIpc");
            break;
        }
        case TechScheme::TechCode:
            if (lv == 0) {
                sql = "SELECT 'All', count(*)" + definedTech;
            } else {
                // The level is itself the number of leading characters: at level 2 the code "ABC"
                // falls under "AB".
                const std::string cls = leadingChars("a.code_tech", lv);
                sql = "SELECT " + cls + ", count(*)" + definedTech + " GROUP BY " + cls +
                      " COLLATE NOCASE ORDER BY count(*) DESC, " + cls + " COLLATE NOCASE";
            }
            break;
        case TechScheme::UsClass:
            rebuildOnDemand(gintTable2Built, [this] { BuildApplUscode(lngSubjectId, 3); });
            // Counts code rows without DISTINCT, so a patent with three US codes adds 3.
            if (lv == 0)
                sql = std::string("SELECT 'All', count(*) FROM SubjectAppl a, ApplUscode b") + kFiltered +
                      " AND a.appl_num = b.appl_num";
            else
                sql = classesOf("substr(uscode, 1, instr(uscode, '/'))", "ApplUscode");
            break;
        case TechScheme::Importance:
            sql = std::string("SELECT 'All', count(*) FROM ApplMain a, CodeImportance b") + kFiltered +
                  " AND a.root_id = b.root_id AND a.code_importance = b.code";
            break;
        case TechScheme::TechValue:
            sql = std::string("SELECT 'All', count(*) FROM ApplMain a, CodeValue b") + kFiltered +
                  " AND a.root_id = b.root_id AND a.code_value = b.code";
            break;
    }
    readRowsKept(sql, {lngSubjectId}, [&](const std::vector<velt::db::Variant>& row) {
        // Only a null class becomes "UnKnown"; an empty one stays an item with empty text.
        const std::string code = row[0].isNull() ? std::string("UnKnown") : row[0].toString();
        list.addItem(code, code, row[1].toString());
    });
    list.restoreTicks(sumTable(), lngSubjectId);
}

void frmChart009Condition::BuildChartTable() {
    Chart009Request request;
    request.scheme = scheme().value_or(TechScheme::Ipc);
    request.level = level();
    request.sel1 = Combo1->Text();
    request.sel2 = Combo2->Text();
    request.choice = itemList(0).chosen;
    MakeChart009(lngSubjectId, request);
}

}  // namespace velt::mgr::charts
