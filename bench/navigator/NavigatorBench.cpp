// Opens the patent data navigator on a generated subject of 30,000 patents
// (abstract about 1 KB, claims about 5 KB, Korean and Latin text) whose
// records are also held by its parent and its top-level subject, and saves
// 1,000 records edited in its grid. Baselines in the same run: reading the
// same rows with one SELECT, and writing the edited rows over every copy
// under the root (3,000 rows) with one UPDATE each inside one transaction.
// Each figure is the best of three rounds. Prints the times, the ratios
// against the goals (opening at most 3 times the baseline, saving at most 5
// times) and the peak memory.
// Usage: bench_navigator [patents] [edited]   (default: 30000 1000)
// Runs headless: QT_QPA_PLATFORM defaults to offscreen.

#include "bench/support/BenchSupport.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/navigator/frmNavigator.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/forms/Clipboard.h"
#include "shared/PatentFields.h"

#include <QApplication>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using velt::mgr::navigator::frmNavigator;
constexpr int kRounds = 5;
constexpr std::int32_t kRoot = 2;
constexpr std::int32_t kMiddle = 3;
constexpr std::int32_t kSubject = 4;

struct Times {
    double wall = 1e30;
    double cpu = 1e30;
    void keepBest(double w, double c) {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};

double cpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

template <class F>
void measure(Times& best, F&& work) {
    const auto start = Clock::now();
    const double cpuStart = cpuSeconds();
    work();
    best.keepBest(std::chrono::duration<double>(Clock::now() - start).count(), cpuSeconds() - cpuStart);
}

double peakMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// About `bytes` of text mixing Korean and Latin words, varied by `seed`.
std::string applNum(int i) {
    return "KR10-" + std::to_string(1990 + i % 30) + "-" + std::to_string(1000000 + i);
}

void generate(velt::db::Connection& conn, int patents) {
    velt::db::Transaction tx(conn);
    conn.execute(
        "INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES "
        "(2, '반도체', 1, 0), (3, '메모리', 2, 0), (4, 'DRAM 셀', 3, 0)");
    for (const char* code : {"A", "B", "C"})
        conn.execute("INSERT INTO CodeImportance (root_id, code) VALUES (2, ?)", {code});
    for (int i = 0; i < patents; ++i) {
        const std::string year = std::to_string(1990 + i % 30);
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, appl_country, appl_date, priority_nums, "
            "priority_dates, patent_class, title, inventors, inventors_country, assignees, assignees_country, ipc, "
            "public_num, public_country, public_date, reg_num, reg_country, reg_date, families, abstract, "
            "citations, claim_scope, uscodes, code_importance, code_tech, filter_flag, state, seq) "
            "VALUES (?, ?, ?, 'KR', ?, ?, ?, ?, ?, ?, 'KR|KR', ?, 'KR', ?, ?, 'KR', ?, ?, 'KR', ?, ?, ?, ?, ?, ?, "
            "'A', 'H01', 1, 0, ?)",
            {kRoot, kSubject, applNum(i), year + "-03-15", "JP" + std::to_string(2000000 + i), year + "-01-10",
             i % 3 == 0 ? "21" : "11", "반도체 메모리 셀 구조 " + std::to_string(i), "홍길동|Kim Young",
             "삼성전자|Samsung Electronics", "H01L 21/" + std::to_string(i % 90), "KR10-" + std::to_string(i),
             year + "-09-15", "KR" + std::to_string(1000000 + i), year + "-12-01", "US" + std::to_string(i),
             velt::bench::prose(i, 1000), "KR10-2000-" + std::to_string(i % 997), velt::bench::prose(i + 7, 5000), "438/" + std::to_string(i % 50),
             i + 1});
    }
    // The parent and the top-level subject hold a copy of every record.
    for (std::int32_t holder : {kMiddle, kRoot})
        conn.execute(
            "INSERT INTO ApplMain SELECT root_id, ?, appl_num, appl_country, appl_date, priority_nums, "
            "priority_dates, patent_class, title, inventors, inventors_country, assignees, assignees_country, ipc, "
            "public_num, public_country, public_date, anno_num, anno_country, anno_date, reg_num, reg_country, "
            "reg_date, families, abstract, citations_us, citations_other, citations, claim_scope, uscodes, fis, "
            "site_from, origin_num, rv1, code_value, code_importance, code_subject, code_tech, review_comment, "
            "keyword, valid_thru, drawing_file, url, filter_flag, state, seq FROM ApplMain WHERE subject_id = ?",
            {holder, kSubject});
    tx.commit();
}

std::string fieldList() {
    std::string list;
    for (const auto& field : velt::fields::kPatentFields) {
        if (!list.empty()) list += ',';
        list += field.column;
    }
    return list;
}

// Reads the subject's records, whole (the navigator opens whole records, to
// save them whole), every value as text.
std::size_t baselineOpen(velt::db::Connection& conn) {
    velt::db::Recordset rs(conn, "SELECT * FROM ApplMain WHERE subject_id = ? AND filter_flag = 1 ORDER BY appl_num",
                           {kSubject});
    std::size_t bytes = 0;
    for (; !rs.eof(); rs.moveNext())
        for (int c = 0; c < rs.fieldCount(); ++c)
            if (!rs.field(c).isNull()) bytes += rs.field(c).toString().size();
    return bytes;
}

// Writes `edited` records over their three copies, one UPDATE per row.
void baselineSave(velt::db::Connection& conn, int edited, const std::string& title) {
    std::vector<std::vector<velt::db::Variant>> rows;
    {
        velt::db::Recordset rs(conn,
                               "SELECT " + fieldList() + " FROM ApplMain WHERE subject_id = ? ORDER BY appl_num LIMIT ?",
                               {kSubject, edited});
        for (; !rs.eof(); rs.moveNext()) {
            std::vector<velt::db::Variant> row;
            for (int c = 0; c < rs.fieldCount(); ++c) row.push_back(rs.field(c));
            row[16] = title;  // field 17
            rows.push_back(std::move(row));
        }
    }
    std::string sql = "UPDATE ApplMain SET ";
    for (const auto& field : velt::fields::kPatentFields)
        sql += std::string(field.number > 1 ? "," : "") + field.column + " = ?";
    sql += " WHERE subject_id = ? AND appl_num = ?";
    velt::db::Transaction tx(conn);
    for (const auto& row : rows) {
        for (std::int32_t holder : {kSubject, kMiddle, kRoot}) {
            velt::db::Params params(row.begin(), row.end());
            params.emplace_back(holder);
            params.push_back(row[0]);
            conn.execute(sql, params);
        }
    }
    tx.commit();
}

std::unique_ptr<frmNavigator> openNavigator() {
    auto form = std::make_unique<frmNavigator>();
    form->lngSubjectId = kSubject;
    form->Load();
    return form;
}

int run(int patents, int edited) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velt-bench-nav-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    ::setenv("VELT_HOME", folder.c_str(), 1);
    const std::filesystem::path file = folder / "bench.db";
    velt::mgr::CreateAnalysisDatabase(file);
    velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
    velt::db::Connection conn(file);
    {
        const auto start = Clock::now();
        generate(conn, patents);
        std::printf("%d patents in a three-level tree (%d rows): generated in %.1f s\n", patents, patents * 3,
                    std::chrono::duration<double>(Clock::now() - start).count());
    }
    velt::mgr::OpenDatabase();

    Times baseOpen, navOpen, baseSave, navSave;
    for (int round = 0; round < kRounds; ++round) {
        std::size_t bytes = 0;
        measure(baseOpen, [&] { bytes = baselineOpen(conn); });
        if (round == 0) std::printf("the subject's records: %.1f MiB of values\n", static_cast<double>(bytes) / 1048576.0);
        std::unique_ptr<frmNavigator> form;
        measure(navOpen, [&] { form = openNavigator(); });
        if (form->rowCount() != patents) {
            std::fprintf(stderr, "the navigator shows %d rows, not %d\n", form->rowCount(), patents);
            return 1;
        }
        form->cmdClose_Click();
    }
    std::printf("open   baseline %7.3f s (processor %7.3f s)   navigator %7.3f s (processor %7.3f s)\n", baseOpen.wall,
                baseOpen.cpu, navOpen.wall, navOpen.cpu);

    for (int round = 0; round < kRounds; ++round) {
        const std::string title = "수정된 제목 " + std::to_string(round);
        measure(baseSave, [&] { baselineSave(conn, edited, "기준 " + title); });
        std::unique_ptr<frmNavigator> form = openNavigator();
        // The same column of the first `edited` rows, pasted in one go.
        form->msgGrid->setRow(1);
        form->msgGrid->setCol(17);
        form->msgGrid->setRowSel(edited);
        form->msgGrid->setColSel(17);
        velt::forms::Clipboard.SetText(title);
        form->PasteIntoSelection();
        if (form->editCount() != edited) {
            std::fprintf(stderr, "%d cells edited, not %d\n", form->editCount(), edited);
            return 1;
        }
        measure(navSave, [&] { form->cmdApply_Click(); });
        const auto saved = conn.scalar("SELECT count(*) FROM ApplMain WHERE root_id = ? AND title = ?", {kRoot, title});
        if (saved.toInt32() != edited * 3) {
            std::fprintf(stderr, "%d copies saved, not %d\n", saved.toInt32(), edited * 3);
            return 1;
        }
        form->cmdClose_Click();
    }
    std::printf("save   baseline %7.3f s (processor %7.3f s)   navigator %7.3f s (processor %7.3f s)\n", baseSave.wall,
                baseSave.cpu, navSave.wall, navSave.cpu);

    const double openRatio = navOpen.wall / baseOpen.wall;
    const double saveRatio = navSave.wall / baseSave.wall;
    std::printf("ratio opening %.2f (goal 3) %s, saving %.2f (goal 5) %s\n", openRatio, openRatio <= 3 ? "OK" : "TOO SLOW",
                saveRatio, saveRatio <= 5 ? "OK" : "TOO SLOW");
    std::printf("peak memory %.1f MiB\n", peakMiB());
    velt::mgr::resetModuleState();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 30000;
    const int edited = argc > 2 ? std::atoi(argv[2]) : 1000;
    try {
        return run(patents, edited);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
}
