#include "bench/support/BenchSupport.h"

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/Recordset.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <system_error>

namespace velt::bench {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double peakMemoryMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void useOffscreenPlatform() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

long long drain(velt::db::Recordset& rs) {
    long long rows = 0;
    for (; !rs.eof(); rs.moveNext()) ++rows;
    return rows;
}

std::string prose(int seed, std::size_t bytes) {
    static const char* const kWords[] = {"반도체", "메모리", "셀", "트랜지스터", "기판", "substrate", "layer",
                                         "전극",   "배터리", "양극", "method",     "device", "제조방법", "구조"};
    std::string out;
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1u;
    while (out.size() < bytes) {
        state = state * 1103515245u + 12345u;
        out += kWords[(state >> 16) % std::size(kWords)];
        out += ' ';
    }
    return out;
}

BenchHome::BenchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velt-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    m_folder = pattern;
    ::setenv("VELT_HOME", m_folder.c_str(), 1);
}

BenchHome::~BenchHome() {
    velt::mgr::resetModuleState();
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

double BenchHome::createDatabase(const std::function<void(velt::db::Connection&)>& generate) {
    const std::filesystem::path file = databaseFile();
    velt::mgr::CreateAnalysisDatabase(file);
    velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
    double seconds = 0;
    {
        velt::db::Connection conn(file);
        const auto start = Clock::now();
        generate(conn);
        seconds = secondsSince(start);
    }
    velt::mgr::OpenDatabase();
    return seconds;
}

}  // namespace velt::bench
