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
