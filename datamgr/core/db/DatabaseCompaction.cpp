#include "datamgr/core/db/DatabaseCompaction.h"

#include "datamgr/core/global/ModuleState.h"
#include "platform/db/Compaction.h"
#include "platform/db/ThreadConnection.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace velt::mgr {

namespace {

bool isOpenOn(const std::unique_ptr<MgrConnection>& conn, const std::filesystem::path& file) {
    if (!conn || !conn->isOpen()) return false;
    std::error_code ec;
    return std::filesystem::equivalent(conn->conn().path(), file, ec);
}

// The thread's own connections would make the in-place compaction refuse,
// and a connection kept on the replaced file would go on working on a file
// that no longer has a name.
void releaseThreadConnections(const std::filesystem::path& file) {
    velt::db::closeThreadConnection(file);
    if (isOpenOn(gConn, file)) {
        gRs.reset();
        gConn.reset();
    }
    if (isOpenOn(gConnSource, file)) {
        gRsSource.reset();
        gConnSource.reset();
    }
}

void compact(const std::string& sourcePath) {
    // A path without a folder is taken relative to the current folder, as
    // the agent's default name is.
    const std::filesystem::path file = std::filesystem::path(sourcePath);
    releaseThreadConnections(file);
    velt::db::compactDatabase(file);
}

}  // namespace

void CompactDB(const std::string& sourcePath, const std::string&) {
    compact(sourcePath);
}

void CompactAccessDB(const std::string& sourcePath, const std::string&) {
    compact(sourcePath);
}

void CompactMyDB(const std::string& sourcePath, const std::string&) {
    compact(sourcePath);
}

}  // namespace velt::mgr
