/*
 * Writes the SQL that lists the codes of a subject's filtered patents, and converts a family and
 * level to and from their saved texts. codeListQuery wraps patentCodesQuery as a subquery and
 * counts its rows; patentCodesQuery takes its code column from codeExpression, so the aliases a
 * and b must stay the same in both. listRows gives the counting rule that a caller passes on to
 * codeListQuery.
 */
#include "datamgr/charts/CodeLevels.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/YearKinds.h"

#include <vector>

namespace velt::mgr::charts {

namespace {

// The code of a patent at the level, over SubjectAppl a and the family's
// row table b.
std::string codeExpression(const CodeLevel& codes) {
    switch (codes.family) {
        case TechScheme::Ipc: {
            // Indexed by level 0 to 3: a symbol starting "H04L" gives "H" at level 0 and "H04" at
            // level 1. Level 4 falls through to the whole symbol.
            static const int kLengths[] = {1, 3, 4, 8};
            if (codes.level >= 0 && codes.level < 4) return leadingChars("b.ipc", kLengths[codes.level]);
            return "b.ipc";
        }
        case TechScheme::TechCode:
            // Levels 0 to 3 take 1 to 4 characters; a negative level takes 4, like level 3.
            return leadingChars("a.code_tech", codes.level < 0 ? 4 : codes.level + 1);
        case TechScheme::UsClass:
            // "123/456" becomes "123/". Without a slash instr gives 0 and the result is an empty
            // text, which groups apart from NULL.
            if (codes.level == 0) return "substr(b.uscode, 1, instr(b.uscode, '/'))";
            return "b.uscode";
        case TechScheme::Importance:
            return "a.code_importance";
        case TechScheme::TechValue:
            return "a.code_value";
    }
    return "NULL";
}

}  // namespace

std::string CodeLevel::familyText() const {
    return techSchemeText(family);
}

std::string CodeLevel::levelText() const {
    const std::vector<std::string> texts = codeLevelTexts(family);
    if (level < 0 || level >= static_cast<int>(texts.size())) return {};
    return texts[static_cast<std::size_t>(level)];
}

CodeLevel restoredCodeLevel(const std::optional<std::string>& familyText,
                            const std::optional<std::string>& levelText) {
    const std::optional<TechScheme> named = familyText ? techSchemeOfText(*familyText) : std::nullopt;
    const bool withoutLevels = named && !techSchemeHasLevels(*named);
    // This test comes before the fallback for unknown names: an unknown family without a level
    // text gives IPC at level 1, while one with a level text gives IPC at whatever level that text
    // names.
    if (!familyText || (!levelText && !withoutLevels)) return {TechScheme::Ipc, 1};
    const TechScheme family = named.value_or(TechScheme::Ipc);
    if (!techSchemeHasLevels(family)) return {family, -1};
    return {family, levelText ? codeLevelOfText(family, *levelText) : -1};
}

CodeRows listRows(const CodeLevel& codes, bool everyIpcSymbol) {
    if (codes.family == TechScheme::UsClass && codes.level == 1) return CodeRows::EveryRow;
    if (codes.family == TechScheme::Ipc && codes.level == 4 && everyIpcSymbol) return CodeRows::EveryRow;
    return CodeRows::OncePerPatent;
}

std::string patentCodesQuery(std::int32_t subjectId, const CodeLevel& codes, CodeRows rows, bool definedCodesOnly,
                             bool symbolsFirst) {
    std::string from = "SubjectAppl a";
    std::string where = " WHERE a.subject_id = " + std::to_string(subjectId) + " AND a.filter_flag = 1";
    if (codes.family == TechScheme::Ipc || codes.family == TechScheme::UsClass) {
        const std::string symbols = codes.family == TechScheme::Ipc ? "ApplIpc b" : "ApplUscode b";
        // CROSS JOIN keeps the order written; the rows are those of the join.
        from = symbolsFirst ? symbols + " CROSS JOIN SubjectAppl a" : from + ", " + symbols;
        where += " AND a.appl_num = b.appl_num";
    } else if (definedCodesOnly && codes.family == TechScheme::Importance) {
        // The equality also drops patents whose code is NULL, so a list of defined codes has no
        // "UnKnown" line.
        from += ", CodeImportance k";
        where += " AND a.root_id = k.root_id AND a.code_importance = k.code";
    } else if (definedCodesOnly && codes.family == TechScheme::TechValue) {
        from += ", CodeValue k";
        where += " AND a.root_id = k.root_id AND a.code_value = k.code";
    }
    // A code cut from a column keeps the column's way of comparing texts.
    return std::string(rows == CodeRows::OncePerPatent ? "SELECT DISTINCT " : "SELECT ") +
           "a.appl_num AS appl_num, " + codeExpression(codes) + " COLLATE NOCASE AS code FROM " + from + where;
}

std::string codeListQuery(std::int32_t subjectId, const CodeLevel& codes, CodeRows rows, bool definedCodesOnly,
                          const std::optional<CodeYears>& years) {
    // count(*) counts what the subquery leaves: a patent with three symbols under one code adds 1
    // with DISTINCT and 3 with EveryRow.
    std::string sql = "SELECT p.code, count(*) FROM (" + patentCodesQuery(subjectId, codes, rows, definedCodesOnly) +
                      ") p";
    if (years)
        sql += ", ApplInfo c WHERE c.appl_num = p.appl_num AND " + yearOf("c." + years->column) + " BETWEEN ? AND ?";
    // IFNULL sorts the NULL code as the word shown for it; otherwise SQLite would put it first
    // among equal counts.
    return sql + " GROUP BY p.code ORDER BY count(*) DESC, IFNULL(p.code, 'UnKnown')";
}

}  // namespace velt::mgr::charts
