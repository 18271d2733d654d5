// The rebuild of the texts' working table ApplInfo for a generated subject
// shaped like an analyst's (RealisticSubject.h), the phase of a chart
// dialog's first opening that carries every patent's abstract and claims,
// after another program changed one of the subject's patents. Per round:
// SubjectAppl rebuilt, then ApplInfo rebuilt (clock and processor time, the
// peak memory of that rebuild, the log's size when it returns), its log
// folded into the file (timed apart), then ApplAssignee rebuilt (clock and
// processor time). Prints each as min/median/max over the rounds and the
// seconds per 100,000 patents, so that runs at several sizes show whether
// the cost grows with the data alone; then the file's size.
// No statement to set against: the figure asked of this phase is that it
// grows linearly (compare 100,000 with 1,000,000); the dialogs' own
// benchmarks set the whole opening against a statement.
// The generated subject can be kept between runs (a million patents take
// minutes to generate): with VELT_BENCH_SUBJECT_FILE naming a file, a
// database found there is copied and used, else the generated one, with
// ApplInfo built and its log folded, is copied there (and the subject's
// numbers beside it, in "<file>.subject").
// Usage: bench_applinfo_rebuild [patents] [rounds]   (default 100000 3)

#include "bench/support/BenchSupport.h"
#include "bench/support/RealisticSubject.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Connection.h"

#include <QApplication>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using velt::bench::Clock;
using velt::bench::Runs;
using velt::bench::secondsSince;
using namespace velt::mgr::charts;

double processor() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double mib(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0.0 : static_cast<double>(size) / (1024.0 * 1024.0);
}

velt::db::Connection& conn() {
    return velt::mgr::sharedConn().conn();
}

}  // namespace

int main(int argc, char** argv) {
    velt::bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    const int patents = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const char* kept = std::getenv("VELT_BENCH_SUBJECT_FILE");

    int status = 0;
    try {
        velt::bench::BenchHome home;
        velt::bench::RealisticSubject s;
        if (kept && std::filesystem::exists(kept)) {
            std::ifstream numbers(std::string(kept) + ".subject");
            numbers >> s.root >> s.subject >> s.patents >> s.applicantPairs >> s.inventorPairs;
            if (!numbers) throw std::runtime_error(std::string("no subject numbers beside ") + kept);
            home.useDatabaseCopy(kept);
            std::printf("%s: copied from %s\n", velt::bench::describe(s).c_str(), kept);
        } else {
            const double generated = home.createDatabase(
                [&](velt::db::Connection& c) { s = velt::bench::generateRealisticSubject(c, patents); });
            std::printf("%s: generated in %.1f s\n", velt::bench::describe(s).c_str(), generated);
            BuildSubjectAppl(s.subject, 0);
            BuildApplInfo(s.subject, 0);
            BuildApplAssignee(s.subject, 0);
            velt::bench::settleLog(conn());
            if (kept) {
                conn().scalar("PRAGMA wal_checkpoint(TRUNCATE)");
                std::filesystem::copy_file(home.databaseFile(), kept,
                                           std::filesystem::copy_options::overwrite_existing);
                std::ofstream(std::string(kept) + ".subject") << s.root << ' ' << s.subject << ' ' << s.patents
                                                               << ' ' << s.applicantPairs << ' ' << s.inventorPairs
                                                               << '\n';
                std::printf("kept as %s\n", kept);
            }
        }
        const std::filesystem::path file = home.databaseFile();
        const std::filesystem::path log = file.string() + "-wal";

        Runs subjectAppl, applInfo, applInfoCpu, applInfoPeak, applInfoLog, fold, applAssignee, applAssigneeCpu;
        for (int round = 0; round < rounds; ++round) {
            velt::bench::editSubjectPatentForWholeRebuild(conn(), s.subject);
            velt::bench::settleLog(conn());
            auto start = Clock::now();
            BuildSubjectAppl(s.subject, 0);
            subjectAppl.add(secondsSince(start));
            velt::bench::settleLog(conn());

            velt::bench::resetPeakMemory();
            start = Clock::now();
            double cpu = processor();
            BuildApplInfo(s.subject, 0);
            applInfo.add(secondsSince(start));
            applInfoCpu.add(processor() - cpu);
            applInfoPeak.add(velt::bench::peakMemoryMiB());
            applInfoLog.add(mib(log));
            fold.add(velt::bench::settleLog(conn()));

            start = Clock::now();
            cpu = processor();
            BuildApplAssignee(s.subject, 0);
            applAssignee.add(secondsSince(start));
            applAssigneeCpu.add(processor() - cpu);
            velt::bench::settleLog(conn());
            std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
        }
        const double per = 100000.0 / s.patents;
        const auto perPatents = [per](const Runs& r) {
            Runs out;
            for (double x : r.seconds) out.add(x * per);
            return out;
        };
        std::printf("%d rounds, min/median/max:\n", rounds);
        velt::bench::printSeconds("SubjectAppl rebuilt", subjectAppl);
        velt::bench::printSeconds("ApplInfo rebuilt", applInfo);
        velt::bench::printSeconds("  per 100,000 patents", perPatents(applInfo));
        velt::bench::printSeconds("  processor time", applInfoCpu);
        const auto printMiB = [](const char* name, const Runs& r) {
            std::printf("%-44s %8.1f/%8.1f/%8.1f MiB\n", name, r.min(), r.median(), r.max());
        };
        printMiB("  its log when it returns", applInfoLog);
        printMiB("  peak memory during it", applInfoPeak);
        velt::bench::printSeconds("ApplInfo's log folded after", fold);
        velt::bench::printSeconds("ApplAssignee rebuilt", applAssignee);
        velt::bench::printSeconds("  per 100,000 patents", perPatents(applAssignee));
        velt::bench::printSeconds("  processor time", applAssigneeCpu);
        std::printf("the file afterwards %.1f MiB, its log %.1f MiB; peak memory %.1f MiB\n", mib(file), mib(log),
                    velt::bench::peakMemoryMiB());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    return status;
}
