// Opens the conflict prediction's dialog (frmChart042Condition) on a
// generated subject of 20,000 patents (claims of about 5 KB, a tenth
// without claims but with an abstract) whose root has 30 technical terms
// with 3 synonyms each, and compares it with a baseline measured in the
// same run: one full scan of the claims with one term's four LIKE patterns
// joined by OR. The opening copies the subject's patents into its working
// copy, grades them (one read of the texts per eight terms), fills the term
// and band grids.
// Prints the times (best of a few rounds), the ratio and the peak memory.
// The goal: the opening within 45 times the baseline (1.5 times one scan
// per term: nothing may scan more than once per term).
// Then what binds the grading's rows to their patents costs: the list of
// the largest band read from the file with every row checked to be the
// patent graded, against the same list read as before without the check,
// and the check of every graded row that keeps a grading of the file,
// against the look at the subject's record that was all it took before.
// Usage: bench_keyword_grading [patents] [terms]   (default 20000 30)

#include "datamgr/charts/KeywordGrading.h"
#include "datamgr/charts/frmChart042Condition.h"
#include "datamgr/core/intake/FilterApplication.h"
#include "datamgr/core/merge/PrivateWorkingCopy.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/base/CompilerFalseAlarms.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Testing.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace velt::mgr::charts;
constexpr int kRounds = 3;
constexpr std::int32_t kSubject = 2;
constexpr int kFillerWords = 2000;
constexpr int kSynonyms = 3;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A small deterministic generator, so that every run grades the same texts.
struct Lcg {
    std::uint64_t state;
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
};

// Word i: every other word three Korean syllables, the others seven ASCII
// letters, as claims mix both.
std::string word(int i) {
    static const char* const syllables[] = {"가", "나", "다", "라", "마", "바", "사", "아", "자", "차", "카", "타",
                                            "파", "하", "전", "극", "소", "자", "층", "막", "기", "판", "광", "렌",
                                            "즈", "회", "로", "반", "도", "체", "접", "합", "부", "재", "열", "선"};
    constexpr int kSyllables = sizeof(syllables) / sizeof(syllables[0]);
    Lcg g{static_cast<std::uint64_t>(i) * 7919 + 17};
    std::string w;
    if (i % 2 == 0) {
        for (int k = 0; k < 3; ++k) w += syllables[g.next() % kSyllables];
    } else {
        for (int k = 0; k < 7; ++k) w += static_cast<char>('a' + g.next() % 26);
    }
    return w;
}

// Words of the terms come after the filler words: term t has the code
// word(kFillerWords + t * 4) and the next three words as synonyms.
std::string termWord(int term, int k) {
    return word(kFillerWords + term * (kSynonyms + 1) + k);
}

// About `bytes` of filler text with each term's words mixed in now and then
// (each term word in about one text of 20).
std::string text(Lcg& g, std::size_t bytes, int terms) {
    std::string out;
    out.reserve(bytes + 64);
    while (out.size() < bytes) {
        if (g.next() % 100 == 0) {
            const int term = static_cast<int>(g.next() % static_cast<std::uint32_t>(terms));
            out += termWord(term, static_cast<int>(g.next() % (kSynonyms + 1)));
        } else {
            out += word(static_cast<int>(g.next() % kFillerWords));
        }
        out += ' ';
    }
    return out;
}

VELT_GCC12_STRING_FALSE_ALARMS_BEGIN
void generate(velt::db::Connection& conn, int patents, int terms) {
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 0)",
                 {kSubject});
    for (int t = 0; t < terms; ++t) {
        std::string alias;
        for (int k = 1; k <= kSynonyms; ++k) alias += (k > 1 ? "," : "") + termWord(t, k);
        conn.execute("INSERT INTO CodeT (root_id, code, alias) VALUES (?, ?, ?)", {kSubject, termWord(t, 0), alias});
    }
    Lcg g{42};
    for (int i = 0; i < patents; ++i) {
        const bool withoutClaims = i % 10 == 9;
        velt::db::Variant claims = withoutClaims ? velt::db::Variant::null() : velt::db::Variant(text(g, 5000, terms));
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, title, abstract, "
            "claim_scope, assignees, filter_flag) VALUES (?, ?, ?, 'KR', '2001-03-15', ?, ?, ?, 'Applicant', 1)",
            {kSubject, kSubject, "KR10-2001-" + std::to_string(1000000 + i), "title " + std::to_string(i),
             text(g, 1000, terms), claims});
    }
    tx.commit();
}

// One full scan of the claims with the first term's four patterns.
double baseline() {
    std::vector<velt::db::Variant> params{kSubject};
    std::string sql = "SELECT count(*) FROM ApplMain WHERE subject_id = ? AND filter_flag = 1 AND (";
    for (int k = 0; k <= kSynonyms; ++k) {
        sql += k > 0 ? " OR claim_scope LIKE ?" : "claim_scope LIKE ?";
        params.emplace_back("%" + termWord(0, k) + "%");
    }
    sql += ")";
    const auto start = Clock::now();
    const std::int64_t found = velt::mgr::sharedConn().scalar(sql, params).toInt64();
    const double seconds = secondsSince(start);
    if (found == 0) std::fprintf(stderr, "baseline found no patent\n");
    return seconds;
}
VELT_GCC12_FALSE_ALARMS_END

// The dialog's opening as the dispatcher shows it; returns the seconds.
double openDialog(int& termRows, std::string& band1) {
    velt::forms::testing::Script script;  // the modal show returns after the load
    frmChart042Condition dialog;
    const auto start = Clock::now();
    dialog.showFor(kSubject, "CHT042");
    const double seconds = secondsSince(start);
    termRows = dialog.msgGrid1->Rows() - 1;
    band1 = dialog.msgGrid2->TextMatrix(1, 1);
    if (!script.messages().empty()) std::fprintf(stderr, "message: %s\n", script.messages()[0].prompt.c_str());
    dialog.cmdClose_Click();
    return seconds;
}

// The opening's two parts on their own: the copy of the subject's patents
// into the working copy, and the grading.
void parts(double& copy, double& grading) {
    auto workingCopy = velt::mgr::OpenPrivateWorkingCopy(velt::mgr::PrivateWorkingCopy::kRecords);
    auto start = Clock::now();
    velt::mgr::intake::RefillApplMainTemp(kSubject);
    copy = secondsSince(start);
    std::vector<KeywordTerm> terms = ReadKeywordTerms(kSubject);
    start = Clock::now();
    GradePatents(kSubject, terms, [] {});
    grading = secondsSince(start);
}

// The row checks against what was done without them (see the top).
void rowChecks() {
    velt::db::Connection& conn = velt::mgr::sharedConn().conn();
    const std::int64_t band =
        conn.scalar("SELECT grade FROM temp.CodeTTemp GROUP BY grade ORDER BY count(*) DESC LIMIT 1").toInt64();
    const std::vector<std::string> columns = {"appl_num", "appl_date", "title", "assignees", "abstract", "claim_scope"};
    velt::db::Params params;
    const std::string checked = keywordPatentsInFileSql(kSubject, columns, true, static_cast<int>(band), params);
    std::string list;
    for (const std::string& c : columns) list += (list.empty() ? "b." : ", b.") + c;
    const std::string unchecked = "SELECT " + list + " FROM CodeTTemp a, ApplMain b WHERE a.grade = " +
                                  std::to_string(band) + " AND a.rowid = b.rowid ORDER BY b.appl_num, b.rowid";
    const auto bestOf = [&](const std::function<void()>& work) {
        double best = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            const auto start = Clock::now();
            work();
            best = std::min(best, secondsSince(start));
        }
        return best;
    };
    std::int64_t rows = 0;
    const auto read = [&](const std::string& sql, const velt::db::Params& p) {
        rows = 0;
        velt::db::Recordset rs(conn, sql, p);
        for (; !rs.eof(); rs.moveNext()) ++rows;
    };
    const double before = bestOf([&] { read(unchecked, {}); });
    const double now = bestOf([&] { read(checked, params); });
    std::printf("the list of band %lld (%lld patents) from the file: %.3f s unchecked, %.3f s with every row checked\n",
                static_cast<long long>(band), static_cast<long long>(rows), before, now);

    std::vector<KeywordTerm> terms = ReadKeywordTerms(kSubject);
    const std::optional<KeywordBandCounts> bands = keptGrading(kSubject, terms);
    const std::optional<TablesState> state = heldSubjectPatentsState(conn, kSubject);
    if (!bands || !state) {
        std::fprintf(stderr, "no grading of the file kept\n");
        return;
    }
    const double look = bestOf([&] { (void)heldSubjectPatentsState(conn, kSubject); });
    bool keptAgain = true;
    const double keep = bestOf([&] { keptAgain = keepGrading(kSubject, terms, *bands, *state, GradedRows::File) && keptAgain; });
    std::printf("keeping a grading of the file: %.3f s the subject's record alone, %.3f s with every graded row "
                "checked%s\n",
                look, keep, keptAgain ? "" : " (NOT KEPT)");
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int terms = argc > 2 ? std::atoi(argv[2]) : 30;

    std::string pattern = (std::filesystem::temp_directory_path() / "velt-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    ::setenv("VELT_HOME", folder.c_str(), 1);
    int status = 0;
    try {
        const std::filesystem::path file = folder / "bench.db";
        velt::mgr::CreateAnalysisDatabase(file);
        velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
        {
            velt::db::Connection conn(file);
            const auto start = Clock::now();
            generate(conn, patents, terms);
            std::printf("%d patents, %d terms with %d synonyms: generated in %.2f s\n", patents, terms, kSynonyms,
                        secondsSince(start));
        }
        velt::mgr::OpenDatabase();

        double base = 0;
        double opening = 0;
        int termRows = 0;
        std::string band1;
        for (int round = 0; round < kRounds; ++round) {
            const double b = baseline();
            const double o = openDialog(termRows, band1);
            base = round == 0 ? b : std::min(base, b);
            opening = round == 0 ? o : std::min(opening, o);
        }

        rowChecks();

        double copy = 0;
        double grading = 0;
        parts(copy, grading);

        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const double ratio = opening / base;
        std::printf("baseline (one scan of the claims, four patterns):  %.3f s\n", base);
        std::printf("keyword grading opened (%d terms, band 1: %s):     %.3f s\n", termRows, band1.c_str(), opening);
        std::printf("  of which the working copy %.3f s, the grading %.3f s (%.3f s per term)\n", copy, grading,
                    grading / terms);
        std::printf("ratio %.2f (goal 45.00) %s, peak memory %.1f MiB\n", ratio, ratio <= 45.0 ? "OK" : "TOO SLOW",
                    static_cast<double>(usage.ru_maxrss) / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    velt::mgr::resetModuleState();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
