#include "datamgr/charts/KeywordGrading.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/intake/FilterApplication.h"

#include "platform/base/CompilerFalseAlarms.h"
#include "platform/db/DbError.h"

#include <algorithm>

namespace velt::mgr::charts {

namespace {

// grade_cnt is summed in groups of this many columns: one long chain of
// "+" would nest deeper than the database allows an expression to.
constexpr int kSumGroup = 100;

// Terms matched by one statement: they share one read of the texts, and the
// progress bar still moves often.
constexpr int kTermsPerScan = 8;

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
std::string column(int term) {
    return "c" + std::to_string(term);
}
VELT_GCC12_FALSE_ALARMS_END

std::string textOf(const velt::db::Variant& value) {
    return value.isNull() || value.isEmpty() ? std::string() : value.toString();
}

std::int32_t countOf(const velt::db::Variant& value) {
    return value.isNull() || value.isEmpty() ? 0 : static_cast<std::int32_t>(value.toInt64());
}

struct KeptGrading {
    std::int32_t subjectId = 0;
    std::vector<KeywordTerm> terms;
    KeywordBandCounts bands{};
    TablesState state;
    GradedRows rows = GradedRows::WorkingCopy;  // what CodeTTemp's row ids are of
};

std::optional<KeptGrading>& kept() {
    thread_local std::optional<KeptGrading> grading;
    return grading;
}

bool sameTerms(const std::vector<KeywordTerm>& a, const std::vector<KeywordTerm>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const KeywordTerm& x, const KeywordTerm& y) {
        return x.code == y.code && x.words == y.words && x.patterns == y.patterns;
    });
}

}  // namespace

KeywordTerm keywordTerm(const std::string& code, const std::string& alias) {
    KeywordTerm term;
    term.code = code;
    term.words = alias.empty() ? code : code + "," + alias;
    const auto add = [&](const std::string& word) {
        std::string pattern = "%" + word + "%";
        if (std::find(term.patterns.begin(), term.patterns.end(), pattern) == term.patterns.end())
            term.patterns.push_back(std::move(pattern));
    };
    add(code);
    std::vector<std::string> items;
    int count = 0;
    SplitByComma(items, velt::db::Variant(term.words), count);
    for (int i = 0; i < count; ++i) {
        const std::string item = vbTrim(items[static_cast<std::size_t>(i)]);
        if (!item.empty()) add(item);
    }
    return term;
}

std::vector<KeywordTerm> ReadKeywordTerms(std::int32_t rootId) {
    std::vector<KeywordTerm> terms;
    readRows("SELECT code, alias FROM CodeT WHERE root_id = ? ORDER BY code", {rootId},
             [&](const velt::db::Recordset& rs) { terms.push_back(keywordTerm(textOf(rs.field(0)), textOf(rs.field(1)))); });
    return terms;
}

int keywordBand(std::int32_t gradeCount, std::int32_t termCount) {
    const double ratio = static_cast<double>(gradeCount) / static_cast<double>(termCount);
    if (ratio < 0.2) return 1;
    if (ratio < 0.4) return 2;
    if (ratio < 0.6) return 3;
    if (ratio < 0.8) return 4;
    return 5;
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
KeywordBandCounts GradePatents(std::int32_t subjectId, std::vector<KeywordTerm>& terms,
                               const std::function<void()>& step, GradedRows rows) {
    const int n = static_cast<int>(terms.size());
    if (n < 1 || n > kMaxKeywordTerms)
        throw velt::db::DbError("the grading takes 1 to " + std::to_string(kMaxKeywordTerms) + " terms, not " +
                                std::to_string(n));
    // CodeTTemp is made again: a grading kept no longer describes it.
    kept().reset();
    // The working copy holds the subject's filtered patents and nothing else.
    const bool inFile = rows == GradedRows::File;
    const std::string patents = inFile ? "ApplMain WHERE subject_id = ? AND filter_flag = 1" : "ApplMainTemp";

    // One row per patent, every term column 0; the row's id is the
    // patent's row in ApplMainTemp.
    std::string create = "CREATE TEMP TABLE CodeTTemp (appl_num text(255), grade_cnt int DEFAULT 0, grade int DEFAULT 0";
    for (int k = 1; k <= n; ++k) create += ", " + column(k) + " int DEFAULT 0";
    runStatement("DROP TABLE IF EXISTS temp.CodeTTemp");
    runStatement(create + ")");
    runStatement(inFile ? "INSERT INTO CodeTTemp (rowid, appl_num) SELECT rowid, appl_num FROM " + patents +
                              " ORDER BY rowid"
                        : std::string("INSERT INTO CodeTTemp (rowid, appl_num) SELECT rowid, appl_num FROM "
                                      "ApplMainTemp WHERE subject_id = ? ORDER BY rowid"),
                 {subjectId});
    step();

    // A few terms per statement, each statement reading every text once: a
    // patent's text is its claims, or its abstract when it has none. OFFSET
    // keeps the database from merging the queries: the innermost one hands
    // each text over once (not read again for every pattern, nor copied),
    // the middle one keeps only the patent's row and its 0/1 per term.
    for (int first = 1; first <= n; first += kTermsPerScan) {
        const int last = std::min(n, first + kTermsPerScan - 1);
        std::string set;
        std::string flags;
        velt::db::Params params;
        for (int k = first; k <= last; ++k) {
            std::string condition;
            for (const std::string& pattern : terms[static_cast<std::size_t>(k - 1)].patterns) {
                condition += condition.empty() ? "txtstr LIKE ?" : " OR txtstr LIKE ?";
                params.emplace_back(pattern);
            }
            flags += ", CASE WHEN " + condition + " THEN 1 ELSE 0 END AS m" + std::to_string(k);
            set += (k > first ? ", " : "") + column(k) + " = x.m" + std::to_string(k);
        }
        if (inFile) params.emplace_back(subjectId);
        runStatement("UPDATE CodeTTemp SET " + set + " FROM (SELECT id" + flags +
                         " FROM (SELECT rowid AS id, CASE WHEN claim_scope IS NULL THEN abstract ELSE claim_scope END "
                         "AS txtstr FROM " + patents + " LIMIT -1 OFFSET 0) LIMIT -1 OFFSET 0) AS x "
                         "WHERE CodeTTemp.rowid = x.id",
                     params);
        for (int k = first; k <= last; ++k) step();
    }

    // The band of every possible count, then each patent's count and band.
    runStatement("CREATE TEMP TABLE IF NOT EXISTS CodeTGrade (grade_cnt int, grade int)");
    runStatement("DELETE FROM CodeTGrade");
    for (int g = 0; g <= n; ++g)
        runStatement("INSERT INTO CodeTGrade (grade_cnt, grade) VALUES (?, ?)", {g, keywordBand(g, n)});
    std::string sum;
    for (int first = 1; first <= n; first += kSumGroup) {
        std::string group;
        for (int k = first; k <= std::min(n, first + kSumGroup - 1); ++k) group += (group.empty() ? "" : "+") + column(k);
        sum += (sum.empty() ? "(" : "+(") + group + ")";
    }
    runStatement("UPDATE CodeTTemp SET grade_cnt = " + sum);
    runStatement(
        "UPDATE CodeTTemp SET grade = (SELECT g.grade FROM CodeTGrade g WHERE g.grade_cnt = CodeTTemp.grade_cnt)");

    // Patents per term (0 for every term when there are no patents).
    std::string sums;
    for (int k = 1; k <= n; ++k) sums += (k > 1 ? ", sum(" : "sum(") + column(k) + ")";
    readRows("SELECT " + sums + " FROM CodeTTemp", {}, [&](const velt::db::Recordset& rs) {
        for (int k = 1; k <= n; ++k) terms[static_cast<std::size_t>(k - 1)].count = countOf(rs.field(k - 1));
    });
    step();

    KeywordBandCounts bands{};
    readRows("SELECT grade, count(*) FROM CodeTTemp GROUP BY grade ORDER BY grade", {},
             [&](const velt::db::Recordset& rs) {
                 const std::int32_t band = countOf(rs.field(0));
                 if (band >= 1 && band <= 5) bands[static_cast<std::size_t>(band - 1)] = countOf(rs.field(1));
             });
    return bands;
}
VELT_GCC12_FALSE_ALARMS_END

std::optional<TablesState> gradedPatentsState(std::int32_t subjectId) {
    return subjectPatentsState(sharedConn().conn(), subjectId);
}

namespace {

// Whether every row of CodeTTemp is still the patent it was graded as: the
// row of ApplMain under its rowid the subject's, of the same number. The
// record of the subject's patents sees every write through a statement,
// but not another program that lays ApplMain out again (made anew with the
// rows copied in another order, a compaction without its indexes): the
// same patents then stand under other rowids, and a list read by rowid
// would show others. One look up by rowid per graded patent.
bool gradedRowsBound(std::int32_t subjectId) {
    return sharedConn()
               .conn()
               .scalar("SELECT NOT EXISTS (SELECT 1 FROM temp.CodeTTemp a WHERE NOT EXISTS (SELECT 1 FROM "
                       "main.ApplMain m WHERE m.rowid = a.rowid AND m.subject_id = ? AND m.appl_num IS a.appl_num))",
                       {subjectId})
               .toInt64() == 1;
}

}  // namespace

bool keepGrading(std::int32_t subjectId, const std::vector<KeywordTerm>& terms, const KeywordBandCounts& bands,
                 const TablesState& before, GradedRows rows) {
    kept().reset();
    if (sharedConn().conn().inTransaction()) return false;
    const std::optional<TablesState> now = heldSubjectPatentsState(sharedConn().conn(), subjectId);
    if (!now || *now != before) return false;
    // Graded from the file, the statements joined the texts to the rows by
    // rowid one after the other: a renumbering between them mixes patents.
    if (rows == GradedRows::File && !gradedRowsBound(subjectId)) return false;
    kept() = KeptGrading{subjectId, terms, bands, before, rows};
    return true;
}

std::optional<KeywordBandCounts> keptGrading(std::int32_t subjectId, std::vector<KeywordTerm>& terms) {
    const std::optional<KeptGrading>& grading = kept();
    if (!grading || grading->subjectId != subjectId || !sameTerms(grading->terms, terms)) return std::nullopt;
    const std::optional<TablesState> now = heldSubjectPatentsState(sharedConn().conn(), subjectId);
    if (!now || *now != grading->state) return std::nullopt;
    for (std::size_t k = 0; k < terms.size(); ++k) terms[k].count = grading->terms[k].count;
    return grading->bands;
}

bool fileGradingHolds(std::int32_t subjectId, const std::vector<KeywordTerm>& terms) {
    const std::optional<KeptGrading>& grading = kept();
    if (!grading || grading->rows != GradedRows::File || grading->subjectId != subjectId ||
        !sameTerms(grading->terms, terms))
        return false;
    const std::optional<TablesState> now = heldSubjectPatentsState(sharedConn().conn(), subjectId);
    return now && *now == grading->state;
}

void forgetKeptGrading() {
    kept().reset();
}

namespace {

// The patents behind a term or a band: `list` (the columns of `b`) read
// from `table` by CodeTTemp's row ids, in number order. `join` is how `b`
// is joined: a plain join, or a LEFT JOIN that keeps a graded row whose
// rowid is gone.
std::string patentsBehind(const std::string& list, const char* join, const char* table, bool byBand, int index) {
    const std::string condition = byBand ? "a.grade = " + std::to_string(index) : "a." + column(index) + " = 1";
    return "SELECT " + list + " FROM CodeTTemp a " + join + " " + table + " b ON a.rowid = b.rowid WHERE " +
           condition + " ORDER BY b.appl_num, b.rowid";
}

}  // namespace

std::string keywordPatentsSql(const std::vector<std::string>& columns, bool byBand, int index) {
    std::string list;
    for (const std::string& name : columns) list += (list.empty() ? "b." : ", b.") + name;
    return patentsBehind(list, "JOIN", "ApplMainTemp", byBand, index);
}

std::string keywordPatentsInFileSql(std::int32_t subjectId, const std::vector<std::string>& columns, bool byBand,
                                    int index, velt::db::Params& params) {
    std::string list;
    for (const std::string& name : columns) {
        if (!list.empty()) list += ", ";
        list += name == "patent_class" ? intake::patentKindNameSql("b.patent_class", params) + " AS patent_class"
                                       : "b." + name;
    }
    // Each listed row checked to be the patent graded: its rowid still the
    // subject's patent of the number graded.
    list += ", (b.rowid IS NOT NULL AND b.subject_id = ? AND b.appl_num IS a.appl_num) AS bound";
    params.emplace_back(subjectId);
    return patentsBehind(list, "LEFT JOIN", "ApplMain", byBand, index);
}

}  // namespace velt::mgr::charts
