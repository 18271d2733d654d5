#include "datamgr/charts/frmChart004Condition.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/MakeChart004.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/forms/ComboBox.h"

namespace velt::mgr::charts {

namespace {

// The class of a symbol at each level (substr loses the column's
// collation, so grouping names it; equal counts are ordered by class).
std::string distinctClasses(const std::string& expression, const char* table) {
    return "SELECT cls, count(*) FROM SubjectAppl a, (SELECT DISTINCT " + expression + " COLLATE NOCASE AS cls, " +
           "appl_num FROM " + table + ") b WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num " +
           "GROUP BY cls COLLATE NOCASE ORDER BY count(*) DESC, cls COLLATE NOCASE";
}

}  // namespace

frmChart004Condition::frmChart004Condition()
    : ChartTechDialogFrame("CHT004", {1800, 4095, 495, 255}, {2280, 4050, 855, 300}, 1) {}

std::vector<std::string> frmChart004Condition::levelTexts(TechScheme scheme) const {
    switch (scheme) {
        case TechScheme::Ipc:
            return {"Section", "Class", "SubClass", "MainGroup", "SubGroup"};
        case TechScheme::TechCode:
            return {LoadResString(1176), LoadResString(1177), LoadResString(1178), LoadResString(1179)};
        case TechScheme::UsClass:
            return {"Class", "SubClass"};
        default:
            return {};
    }
}

void frmChart004Condition::rebuildWorkTables() {
    BuildSubjectAppl(lngSubjectId, 2);
}

void frmChart004Condition::fillItems() {
    ChartItemList& list = itemList(0);
    list.clear(false);
    const std::optional<TechScheme> chosen = scheme();
    if (!chosen) return;
    const int lv = level();
    if (techSchemeHasLevels(*chosen) && lv < 0) return;

    std::string sql;
    switch (*chosen) {
        case TechScheme::Ipc: {
            rebuildOnDemand(gintTable1Built, [this] { BuildApplIpc(lngSubjectId, 3); });
            static const int kLengths[] = {1, 3, 4, 8};
            sql = distinctClasses(lv < 4 ? leadingChars("ipc", kLengths[lv]) : std::string("ipc"), "ApplIpc");
            break;
        }
        case TechScheme::TechCode: {
            const std::string cls = leadingChars("code_tech", lv + 1);
            sql = "SELECT " + cls + ", count(*) FROM SubjectAppl WHERE subject_id = ? AND filter_flag = 1 GROUP BY " +
                  cls + " COLLATE NOCASE ORDER BY count(*) DESC, IFNULL(" + cls + ", 'UnKnown') COLLATE NOCASE";
            break;
        }
        case TechScheme::UsClass:
            rebuildOnDemand(gintTable2Built, [this] { BuildApplUscode(lngSubjectId, 3); });
            if (lv == 0)
                sql = distinctClasses("substr(uscode, 1, instr(uscode, '/'))", "ApplUscode");
            else
                sql =
                    "SELECT b.uscode, count(*) FROM SubjectAppl a, ApplUscode b WHERE a.subject_id = ? "
                    "AND a.filter_flag = 1 AND a.appl_num = b.appl_num GROUP BY b.uscode "
                    "ORDER BY count(*) DESC, b.uscode";
            break;
        case TechScheme::Importance:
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
    readRows(sql, {lngSubjectId}, [&](const velt::db::Recordset& rs) {
        const std::string code = rs.field(0).isNull() ? std::string("UnKnown") : rs.field(0).toString();
        list.addItem(code, code, rs.field(1).toString());
    });
    list.restoreTicks(sumTable(), lngSubjectId);
}

void frmChart004Condition::BuildChartTable() {
    MakeChart004(lngSubjectId, Combo1->Text(), Combo2->Text(), itemList(0).chosen);
}

}  // namespace velt::mgr::charts
