/*
 * Assembles one SELECT from pieces that depend on the classification, the level and the map type,
 * and turns its rows into the new-entry matrix or the entry-period rows. readsOf only picks text
 * and touches no database; MakeChart020 joins the pieces, so each must fit the aliases a and b and
 * leave the subject id as the single bound value. The chosen codes are staged in TempTb before the
 * read, because several of the variants join that table. Everything written goes through
 * storeChart's callback and so shares its transaction.
 */
#include "datamgr/charts/MakeChart020.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/TechSchemes.h"
#include "datamgr/charts/YearKinds.h"
#include "datamgr/core/global/ModuleState.h"

#include <optional>
#include <stdexcept>

namespace velt::mgr::charts {

namespace {

// The parts of a map's reads for one classification and level: the item
// expression, the expression grouped by, the tables after "SubjectAppl a,
// ApplInfo b" and the conditions after the subject's filter. The chosen
// codes stand in TempTb.
struct Reads {
    // First column of the SELECT, the code under which a row is handed to the map helpers.
    std::string item;
    // Used by the new-entry read alone; the entry-period read relies on SELECT DISTINCT instead.
    std::string group;
    // Empty or starting with a comma, since it is appended directly after "ApplInfo b".
    std::string tables;
    // Starts with " AND", since it follows the filter_flag test.
    std::string conditions;
};

// substr() loses the column's collation; the groups compare as the
// columns do.
std::string nocase(const std::string& expression) {
    return expression + " COLLATE NOCASE";
}

// Returns nullopt for a level outside the classification's range, which the caller takes as "no
// rows", not as an error.
std::optional<Reads> readsOf(TechScheme scheme, int level, MapType type) {
    const bool mapA = type == MapType::NewEntry;
    constexpr const char* kPatent = " AND a.appl_num = b.appl_num";
    switch (scheme) {
        case TechScheme::Ipc: {
            // Indexed by the level: level 2 asks for 4 leading characters, level 3 for 8. Level 4
            // has no entry here and must return before the lookup.
            static const int kLengths[] = {1, 3, 4, 8};
            if (level < 0 || level > 4) return std::nullopt;
            // The bare column keeps its own collation, so the group needs no nocase().
            if (level == 4) return Reads{"c.ipc", "c.ipc", ", ApplIpc c", std::string(kPatent) + " AND b.appl_num = c.appl_num"};
            const std::string cls = leadingChars("c.ipc", kLengths[level]);
            return Reads{cls, nocase(cls), ", ApplIpc c, TempTb d",
                         std::string(kPatent) + " AND b.appl_num = c.appl_num AND " + cls + " = d.col_str"};
        }
        case TechScheme::TechCode: {
            if (level < 0 || level > 3) return std::nullopt;
            // Only the entry-period map reads the whole code. The new-entry map at level 3 goes on
            // to the prefix below, where level + 1 gives 4 characters.
            if (level == 3 && !mapA) return Reads{"a.code_tech", "a.code_tech", "", kPatent};
            const std::string cls = leadingChars("a.code_tech", level + 1);
            return Reads{cls, nocase(cls), ", TempTb c", std::string(kPatent) + " AND " + cls + " = c.col_str"};
        }
        case TechScheme::UsClass: {
            if (level == 1)
                return Reads{"c.uscode", "c.uscode", ", ApplUscode c", std::string(kPatent) + " AND b.appl_num = c.appl_num"};
            if (level != 0) return std::nullopt;
            // Keeps the slash: "455/403" becomes "455/", so a chosen code must end in the slash to
            // join. Without a slash instr() gives 0 and the result is an empty string.
            const std::string cls = "substr(c.uscode, 1, instr(c.uscode, '/'))";
            return Reads{cls, nocase(cls), ", ApplUscode c, TempTb d",
                         std::string(kPatent) + " AND b.appl_num = c.appl_num AND " + cls + " = d.col_str"};
        }
        case TechScheme::Importance:
            if (mapA)
                return Reads{leadingChars("a.code_importance", 1), "a.code_importance", ", TempTb c",
                             std::string(kPatent) + " AND a.code_importance = c.col_str"};
            // No join with TempTb: codes that were not chosen are read too, and entryPeriodRows
            // gets the choice to sort them out.
            return Reads{"a.code_importance", "a.code_importance", "", kPatent};
        case TechScheme::TechValue:
            if (mapA)
                return Reads{"a.code_value", "a.code_value", ", TempTb c",
                             std::string(kPatent) + " AND a.code_value = c.col_str"};
            return Reads{"a.code_value", "a.code_value", "", kPatent};
    }
    return std::nullopt;
}

}  // namespace

void MakeChart020(std::int32_t subjectId, MapType type, const std::string& schemeText, const std::string& levelText,
                  const ChartChoice& choice) {
    if (choice.intSelCount() == 0) throw std::invalid_argument("CHT020: nothing chosen");
    const std::optional<TechScheme> scheme = techSchemeOfText(schemeText);
    std::optional<Reads> reads;
    // An unknown classification leaves reads empty, just as a level that readsOf turns down does.
    if (scheme) reads = readsOf(*scheme, codeLevelOfText(*scheme, levelText), type);

    ChartConditions conditions;
    conditions.sel1 = velt::db::Variant(schemeText);
    conditions.sel2 = velt::db::Variant(levelText);
    conditions.sel3 = velt::db::Variant(mapTypeWord(type));
    conditions.selConditions = velt::db::Variant(choice.conditionList());
    const std::string table = entryMapTable("CHT020", type);
    storeChart(sharedConn().conn(), table, subjectId, &conditions, [&](velt::db::Connection& conn) {
        stageKeys(KeyTable::TempTb, choice.strSelCode);
        // A plain return, because an exception here would also undo the conditions that are to be
        // kept.
        if (!reads) return;
        const std::string year = yearOf("b.appl_yr");
        const std::string body = " FROM SubjectAppl a, ApplInfo b" + reads->tables +
                                 " WHERE a.subject_id = ? AND a.filter_flag = 1" + reads->conditions;
        if (type == MapType::NewEntry) {
            const std::vector<ItemYears> items =
                readItemYears("SELECT " + reads->item + ", min(" + year + "), max(" + year + ")" + body +
                                  " GROUP BY " + reads->group,
                              {subjectId});
            insertCells(conn, table, newEntryMapCells(entryColumns(choice), items));
        } else {
            // DISTINCT folds repeats: two patents of one code in 2003, or one patent with two
            // symbols of the same class, give a single pair.
            const std::vector<ItemYear> pairs =
                readItemYearPairs("SELECT DISTINCT " + reads->item + ", " + year + body, {subjectId});
            insertRows(conn, table, entryPeriodRows(choice, pairs, true));
        }
    });
}

}  // namespace velt::mgr::charts
