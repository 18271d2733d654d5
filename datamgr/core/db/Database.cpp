#include "datamgr/core/db/Database.h"

#include "datamgr/core/charts/ChartSchema.h"
#include "datamgr/core/db/Schema.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/intake/IntakeSchema.h"
#include "datamgr/core/merge/MergeSchema.h"
#include "platform/db/DataSourceRegistry.h"
#include "platform/db/DbError.h"
#include "platform/win/Registry.h"
#include "shared/ValueCriteria.h"

#include <sys/stat.h>

#include <cstdint>
#include <system_error>

namespace velt::mgr {

namespace {

bool tableAnswers(MgrConnection& conn, velt::db::Recordset& rs, const char* sql) {
    gstrSQL = sql;
    try {
        conn.openRecordset(rs, gstrSQL);
        rs.close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::optional<std::string> ConnectDatabase() {
    gConn = std::make_unique<MgrConnection>();
    try {
        gConn->open(velt::db::dataSourcePath(kDataSourceName));
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    gRs = std::make_unique<velt::db::Recordset>();
    gblnCurrentDb = tableAnswers(*gConn, *gRs, "SELECT count(*) FROM ApplMain") ? -1 : 0;
    return std::nullopt;
}

namespace {

// The file that velt2 names, read again only when the registry's file has
// changed (it is replaced by a rename on every change).
std::optional<std::filesystem::path> registeredDatabase() {
    struct Seen {
        bool valid = false;
        dev_t dev = 0;
        ino_t ino = 0;
        std::int64_t mtimeNs = 0;
        off_t size = 0;
        std::optional<std::filesystem::path> file;
    };
    thread_local Seen seen;
    struct stat st {};
    if (::stat(velt::db::dataSourceRegistryFile().c_str(), &st) != 0) return std::nullopt;
    const std::int64_t mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (seen.valid && seen.dev == st.st_dev && seen.ino == st.st_ino && seen.mtimeNs == mtimeNs &&
        seen.size == st.st_size)
        return seen.file;
    try {
        seen.file = velt::db::findDataSource(kDataSourceName);
    } catch (const std::exception&) {
        seen.valid = false;
        return std::nullopt;
    }
    seen.valid = true;
    seen.dev = st.st_dev;
    seen.ino = st.st_ino;
    seen.mtimeNs = mtimeNs;
    seen.size = st.st_size;
    return seen.file;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.lexically_normal() == b.lexically_normal()) return true;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

void FollowDataSource() {
    if (!gConn || gConn->inTransaction()) return;
    const std::optional<std::filesystem::path> registered = registeredDatabase();
    if (!registered || sameFile(*registered, gConn->file())) return;
    gRs.reset();
    gConn.reset();
}

std::optional<std::string> OpenDatabaseFile(const std::string& path) {
    gRsSource.reset();
    gConnSource = std::make_unique<MgrConnection>();
    try {
        gConnSource->open(path);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    gRsSource = std::make_unique<velt::db::Recordset>();
    if (tableAnswers(*gConnSource, *gRsSource, "SELECT count(*) FROM TBJUJE")) {
        gstrSourceVersion = "V10";
        return std::nullopt;
    }
    DetectSourceVersion();
    return std::nullopt;
}

void DetectSourceVersion() {
    gstrSourceVersion =
        tableAnswers(sharedConnSource(), sharedRsSource(), "SELECT count(*) FROM ApplMain") ? "V21" : "V20";
}

void CreateAnalysisDatabase(const std::filesystem::path& file, const std::vector<TableGroup>& groups) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        throw velt::db::DbError("The database file exists already: " + file.string());
    std::filesystem::path temp = file;
    temp += ".new";
    std::filesystem::remove(temp, ec);
    try {
        {
            velt::db::Connection conn(temp, velt::db::OpenMode::CreateIfMissing);
            velt::db::Transaction tx(conn);
            for (const std::string& sql : schema::createStatements()) conn.execute(sql);
            // The tables of the intake, the chart side and the merge belong to
            // every analysis database as well.
            intake::createIntakeTables(conn);
            charts::createChartTables(conn);
            createMergeTables(conn);
            // The value evaluation's grades come with a new database.
            velt::value::fillEmptyValueGradeTables(conn);
            tx.commit();
            for (const TableGroup& group : groups) group(conn);
        }
        // The connection ran in WAL mode; its side files go with it on close.
        std::filesystem::rename(temp, file);
    } catch (...) {
        std::filesystem::remove(temp, ec);
        throw;
    }
}

std::string databasePassword() {
    return velt::win::regGetString(velt::win::kVeltRegistryKey, "DatabasePassword", "tarvoqe!");
}

}  // namespace velt::mgr
