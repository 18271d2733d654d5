// Opens the representative-names dialog on a generated subject of 100,000
// patents (three applicants each, written in 20,000 distinct spellings, of
// which 2,000 already belong to representatives) and compares its opening
// with a baseline measured in the same run: the rebuild of the working
// table ApplAssignee plus one SELECT DISTINCT of its names, which is the
// least any opening must do. Prints both times, their ratio (goal: at most
// 3) and the peak memory. Each is measured three times; the best counts.
// Usage: bench_representative_names [patents [spellings [pairs]]]

#include "datamgr/codes/frmRep.h"
#include "datamgr/core/charts/WorkTables.h"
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

double baseline() {
    const auto start = Clock::now();
    velt::mgr::charts::BuildApplAssignee(kSubject, 5);
    velt::db::Recordset& rs = velt::mgr::sharedRs();
    velt::mgr::sharedConn().openRecordset(rs, "SELECT DISTINCT assignee FROM ApplAssignee");
    std::size_t names = 0;
    for (; !rs.eof(); rs.moveNext()) names += rs.field(0).toString().empty() ? 0 : 1;
    rs.close();
    return names > 0 ? secondsSince(start) : -1;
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

        double base = -1;
        double dialog = -1;
        std::size_t left = 0;
        int right = 0;
        for (int round = 0; round < kRounds; ++round) {
            const double b = baseline();
            if (base < 0 || b < base) base = b;
            const double d = openDialog(left, right);
            if (dialog < 0 || d < dialog) dialog = d;
        }
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const double ratio = dialog / base;
        std::printf("baseline (ApplAssignee rebuild + SELECT DISTINCT): %.3f s\n", base);
        std::printf("opening frmRep: %.3f s (%zu names not unified, %d representatives)\n", dialog, left, right);
        std::printf("ratio %.2f (goal at most 3) %s, peak memory %.1f MiB\n", ratio, ratio <= 3.0 ? "OK" : "TOO SLOW",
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
