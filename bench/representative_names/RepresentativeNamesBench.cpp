// Opens the representative-names dialog on a generated subject of 100,000
// patents (three applicants each, written in 20,000 distinct spellings, of
// which 2,000 already belong to representatives) and compares its opening
// with one SQL statement measured in the same run: the distinct applicant
// names straight from ApplMain (the "|" lists split by json_each) that no
// pair of the root subject unifies yet, checked to be as many as the
// dialog lists. The opening is timed after another program changed the
// subject (the working table rebuilt) and again with the subject unchanged.
// Prints the times, the ratios (goal: at most 3, and at most 0.5 for the
// unchanged subject) and the peak memory. Each is measured three times; the
// best counts.
// Usage: bench_representative_names [patents [spellings [pairs]]]

#include "datamgr/codes/frmRep.h"
#include "bench/support/BenchSupport.h"
#include "platform/db/Recordset.h"
#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/Global.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/forms/Testing.h"

#include <QApplication>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;
constexpr std::int32_t kSubject = 2;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string spelling(int k) {
    // Spellings that differ the way applicants' names do: case, blanks,
    // suffixes, Korean names.
    static const char* const kForms[] = {"Samsung Electronics Co., Ltd. %d", "SAMSUNG ELECTRONICS %d",
                                         "삼성전자 주식회사 %d", "LG Electronics Inc %d", "엘지전자(주) %d"};
    char buf[96];
    std::snprintf(buf, sizeof buf, kForms[k % 5], k);
    return buf;
}

void generate(velt::db::Connection& conn, int patents, int spellings, int pairs) {
    velt::db::Transaction tx(conn);
    conn.execute("INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, 'bench', 1, 2)",
                 {kSubject});
    for (int i = 0; i < patents; ++i) {
        std::string names;
        std::string countries;
        for (int a = 0; a < 3; ++a) {
            if (a > 0) {
                names += "|";
                countries += "|";
            }
            names += spelling((i * 7 + a * 7919) % spellings);
            countries += "KR";
        }
        conn.execute(
            "INSERT INTO ApplMain (root_id, subject_id, appl_num, assignees, assignees_country, filter_flag) "
            "VALUES (?, ?, ?, ?, ?, 1)",
            {kSubject, kSubject, "KR10-2000-" + std::to_string(1000000 + i), names, countries});
    }
    for (int k = 0; k < pairs; ++k)
        conn.execute("INSERT INTO RefAssignee (root_id, ref_name, real_name) VALUES (?, ?, ?)",
                     {kSubject, "Representative " + std::to_string(k / 4), spelling(k * 3)});
    tx.commit();
}

std::size_t g_statementNames = 0;

double baseline() {
    const auto start = Clock::now();
    velt::db::Recordset rs(
        velt::mgr::sharedConn().conn(),
        "SELECT DISTINCT trim(j.value, ' ') COLLATE BINARY FROM ApplMain a, json_each(" +
            velt::bench::jsonListOf("a.assignees") +
            ") j WHERE a.subject_id = ? AND trim(j.value, ' ') <> '' AND trim(j.value, ' ') NOT IN "
            "(SELECT trim(real_name, ' ') FROM RefAssignee WHERE root_id = ? AND real_name IS NOT NULL)",
        {kSubject, kSubject});
    g_statementNames = static_cast<std::size_t>(velt::bench::drain(rs));
    return secondsSince(start);
}

void changeSubject() {
    velt::mgr::sharedConn().execute(
        "UPDATE ApplMain SET filter_flag = filter_flag WHERE rowid = (SELECT min(rowid) FROM ApplMain)");
}

double openDialog(std::size_t& left, int& right) {
    const auto start = Clock::now();
    velt::mgr::codes::frmRep form;
    form.lngSubjectId = kSubject;
    form.Load();
    const double seconds = secondsSince(start);
    left = form.lstLeft.size();
    right = form.lstRight->ListCount();
    form.Unload();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int spellings = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int pairs = argc > 3 ? std::atoi(argv[3]) : 2000;

    std::string pattern = (std::filesystem::temp_directory_path() / "velt-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    ::setenv("VELT_HOME", folder.c_str(), 1);
    QApplication app(argc, argv);
    velt::forms::testing::Script script;  // no message box waits for a person
    int status = 0;
    try {
        const std::filesystem::path file = folder / "bench.db";
        velt::mgr::CreateAnalysisDatabase(file);
        velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
        {
            velt::db::Connection conn(file);
            const auto start = Clock::now();
            generate(conn, patents, spellings, pairs);
            std::printf("%d patents, %d spellings, %d pairs: generated in %.2f s\n", patents, spellings, pairs,
                        secondsSince(start));
        }
        velt::mgr::OpenDatabase();

        velt::bench::Best base, first, second;
        std::size_t left = 0;
        int right = 0;
        for (int round = 0; round < kRounds; ++round) {
            base.add(baseline());
            changeSubject();
            first.add(openDialog(left, right));
            second.add(openDialog(left, right));
        }
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("statement of the names not unified (%zu names): %.3f s%s\n", g_statementNames, base.seconds,
                    g_statementNames == left ? "" : " (NOT AS MANY AS THE DIALOG LISTS)");
        std::printf("frmRep lists %zu names not unified, %d representatives\n", left, right);
        velt::bench::printRatio("opening, subject changed", first.seconds, base.seconds, 3.0);
        velt::bench::printRatio("opening, subject unchanged", second.seconds, base.seconds, 0.5);
        std::printf("peak memory %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    velt::mgr::resetModuleState();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
