// Opens the representative-names dialog on a generated subject shaped like
// an analyst's (RealisticSubject.h: 100,000 patents with copies in the
// root, 1-12 applicants each of about 20,000 names, the frequent ones also
// in variant spellings, about 2,000 pairs of the root), or with "light" on
// the lighter subject of before (three applicants each, written in 20,000
// distinct spellings, of which 2,000 already belong to representatives; no
// root copies), and compares its opening with one SQL statement measured
// in the same run: the distinct applicant names straight from ApplMain (the
// "|" lists split by json_each) that no pair of the root subject unifies
// yet, checked name for name against the dialog's list. The opening is
// timed after another program changed the subject (the working table
// rebuilt) and again with the subject unchanged. Prints the times and the
// ratios as min/median/max over three runs (goal: at most 3, and at most
// 0.5 for the unchanged subject) and the peak memory.
// Usage: bench_representative_names [patents] [light]   (default 100000)

#include "bench/support/BenchSupport.h"
#include "bench/support/RealisticSubject.h"
#include "datamgr/codes/frmRep.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/Testing.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using velt::bench::Clock;
using velt::bench::Runs;
using velt::bench::secondsSince;
constexpr int kRounds = 3;

std::string spelling(int k) {
    // Spellings that differ the way applicants' names do: case, blanks,
    // suffixes, Korean names.
    static const char* const kForms[] = {"Samsung Electronics Co., Ltd. %d", "SAMSUNG ELECTRONICS %d",
                                         "삼성전자 주식회사 %d", "LG Electronics Inc %d", "엘지전자(주) %d"};
    char buf[96];
    std::snprintf(buf, sizeof buf, kForms[k % 5], k);
    return buf;
}

// The light subject; the subject is its own root.
velt::bench::RealisticSubject generateLight(velt::db::Connection& conn, int patents, int spellings, int pairs) {
    velt::bench::RealisticSubject s;
    s.root = s.subject = 2;
    s.patents = patents;
    s.applicantPairs = pairs;
    const std::int32_t kSubject = s.subject;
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
    return s;
}

// The names the dialog lists on its left: the subject's applicant names
// that no pair of the root unifies (its real names compared without regard
// to ASCII case, as the column compares), each spelling once.
velt::bench::Statement baseline(const velt::bench::RealisticSubject& s) {
    return velt::bench::timedQueryLines(
        velt::mgr::sharedConn().conn(),
        "SELECT DISTINCT trim(j.value, ' ') COLLATE BINARY FROM ApplMain a, json_each(" +
            velt::bench::jsonListOf("a.assignees") +
            ") j WHERE a.subject_id = ? AND trim(j.value, ' ') <> '' AND trim(j.value, ' ') COLLATE NOCASE NOT IN "
            "(SELECT trim(real_name, ' ') FROM RefAssignee WHERE root_id = ? AND real_name IS NOT NULL)",
        {s.subject, s.root});
}

void changeSubject(std::int32_t subject) {
    velt::bench::editSubjectPatent(velt::mgr::sharedConn().conn(), subject);
}

double openDialog(std::int32_t subject, std::vector<std::string>& left, int& right) {
    const auto start = Clock::now();
    velt::mgr::codes::frmRep form;
    form.lngSubjectId = subject;
    form.Load();
    const double seconds = secondsSince(start);
    left = form.lstLeft.items();
    right = form.lstRight->ListCount();
    form.Unload();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const bool light = argc > 2 && std::strcmp(argv[2], "light") == 0;
    velt::forms::testing::Script script;  // no message box waits for a person
    int status = 0;
    try {
        velt::bench::BenchHome home;
        velt::bench::RealisticSubject s;
        const double generated = home.createDatabase([&](velt::db::Connection& conn) {
            s = light ? generateLight(conn, patents, 20000, 2000) : velt::bench::generateRealisticSubject(conn, patents);
        });
        std::printf("%s: generated in %.2f s\n", light ? "light subject" : velt::bench::describe(s).c_str(),
                    generated);

        Runs base, first, second;
        std::vector<std::string> left;
        velt::bench::Statement names;
        int right = 0;
        std::string differs;
        for (int round = 0; round < kRounds; ++round) {
            names = baseline(s);
            base.add(names.seconds);
            changeSubject(s.subject);
            first.add(openDialog(s.subject, left, right));
            second.add(openDialog(s.subject, left, right));
            std::vector<std::string> expected = names.lines;
            std::sort(expected.begin(), expected.end());
            std::sort(left.begin(), left.end());
            if (left != expected) differs = velt::bench::differences(left, expected);
        }
        if (!differs.empty())
            std::printf("THE DIALOG'S NAMES DIFFER from the statement's (%zu against %zu): %s\n", left.size(),
                        names.lines.size(), differs.c_str());
        std::printf("statement of the names not unified (%zu names), then ours, min/median/max:\n",
                    names.lines.size());
        velt::bench::printSeconds("  statement", base);
        std::printf("frmRep lists %zu names not unified, %d representatives\n", left.size(), right);
        velt::bench::printRuns("opening, subject changed", first, base, 3.0);
        velt::bench::printRuns("opening, subject unchanged", second, base, 0.5);
        std::printf("peak memory %.1f MiB\n", velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
