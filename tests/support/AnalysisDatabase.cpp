/*
 * Prepares database files for tests and fills them with rows. A full analysis database is created
 * first and then registered as the data source, while smaller makers write older table layouts or
 * a file that is no database. The row helpers work on a connection the caller has opened, and the
 * ids they return link subjects, jobs and search hits. They need the full layout: the
 * ArcSubjectTree of makeV20File lacks the status and reg_date columns that addSubject fills.
 */
#include "tests/support/AnalysisDatabase.h"

#include "datamgr/core/db/Database.h"
#include "platform/db/DataSourceRegistry.h"

#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <fstream>

namespace velt::testsupport {

void newAnalysisDatabase(const std::filesystem::path& file, const std::vector<velt::mgr::TableGroup>& groups) {
    velt::mgr::CreateAnalysisDatabase(file, groups);
    useAsDataSource(file);
}

void useAsDataSource(const std::filesystem::path& file) {
    velt::db::registerDataSource(velt::mgr::kDataSourceName, file);
}

// The folder must exist already, since an output stream creates files but no directories. Each
// temporary stream closes its file at the end of its statement.
void recordAsCurrentFile(const std::filesystem::path& workingFolder, const std::filesystem::path& database) {
    std::ofstream(workingFolder / "Veltpath.dat", std::ios::binary) << database.string();
    std::ofstream(workingFolder / "dsn.dat", std::ios::binary)
        << "DSN=velt2\"Description=New Access Data source\"FileType=Access\"DataDirectory="
        << database.parent_path().string() << "\"DBQ=" << database.string() << "\"MaxScanRows=20\"";
    std::ofstream(workingFolder / "DBN.dat", std::ios::binary) << "VELT 2.1";
}

// A separate process copies the database through SQLite's backup and renames the copy over the
// original. Connections already open keep the old file, while new ones find the copy. Both paths
// must be on one file system, or the rename fails.
bool putCopyInPlaceOf(const std::filesystem::path& file, const std::filesystem::path& copy) {
    const std::string script =
        "import os, sqlite3, sys\n"
        "src = sqlite3.connect(sys.argv[1]); dst = sqlite3.connect(sys.argv[2])\n"
        "src.backup(dst); dst.close(); src.close()\n"
        "os.replace(sys.argv[2], sys.argv[1])\n";
    // These named strings must outlive the spawn, because argv only points into them.
    const std::string from = file.string(), to = copy.string();
    // With -c, Python sees "-c" as sys.argv[0], so the two paths arrive as 1 and 2. The list must
    // end in a null pointer.
    std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>("-c"),
                               const_cast<char*>(script.c_str()), const_cast<char*>(from.c_str()),
                               const_cast<char*>(to.c_str()), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, "python3", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    // The exit code means something only if the child ended normally; a Python exception gives a
    // nonzero code and so false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void makeV10File(const std::filesystem::path& file, bool withApplMain) {
    velt::db::Connection conn(file);
    conn.execute("CREATE TABLE TBJUJE (juje_id INTEGER, juje_name TEXT)");
    if (withApplMain) conn.execute("CREATE TABLE ApplMain (subject_id INTEGER, appl_num TEXT)");
}

void makeV20File(const std::filesystem::path& file) {
    velt::db::Connection conn(file);
    conn.execute("CREATE TABLE ArcSubjectTree (subject_id INTEGER PRIMARY KEY, subject_name TEXT, parent INTEGER)");
    conn.execute("CREATE TABLE SubjectAppl (subject_id INTEGER, appl_num TEXT)");
    conn.execute("CREATE TABLE ApplInfo (appl_num TEXT, title TEXT)");
}

void makeNonDatabaseFile(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    // SQLite files start with a fixed header, which this text lacks.
    out << "Standard Jet DB, or anything else that is not an SQLite file.";
}

std::int32_t addSubject(velt::db::Connection& conn, const std::string& name, std::int32_t parent) {
    conn.execute("INSERT INTO ArcSubjectTree (subject_name, parent, status, reg_date) VALUES (?, ?, 2, Now())",
                 {name, parent});
    // The id must be read before the next insert on this connection, and it fits the result only
    // up to 2147483647.
    return static_cast<std::int32_t>(conn.lastInsertId());
}

// Parents come before children, whose rows need the parent's id. Both top subjects hang under id
// 1, which is not created here.
SmallTree addSmallTree(velt::db::Connection& conn) {
    SmallTree t;
    t.semiconductor = addSubject(conn, "반도체", 1);
    t.memory = addSubject(conn, "메모리", t.semiconductor);
    t.logic = addSubject(conn, "로직", t.semiconductor);
    t.dram = addSubject(conn, "DRAM", t.memory);
    t.battery = addSubject(conn, "배터리", 1);
    t.electrode = addSubject(conn, "전극", t.battery);
    return t;
}

std::int32_t addJob(velt::db::Connection& conn, std::int32_t subjectId, const std::string& jobType) {
    conn.execute("INSERT INTO ArcJobLog (subject_id, job_type, reg_date) VALUES (?, ?, Now())", {subjectId, jobType});
    return static_cast<std::int32_t>(conn.lastInsertId());
}

void addSearchHit(velt::db::Connection& conn, std::int32_t jobId, const std::string& applNum) {
    conn.execute("INSERT INTO AgtSearchResult (job_id, appl_num, exist_flag) VALUES (?, ?, 0)", {jobId, applNum});
}

// SQLite gives an AUTOINCREMENT table the stored seq plus one, so the next id is 2147483648. The
// old entry is deleted first because the insert would otherwise add a second one for the same
// table.
void pushAutoNumberPast32Bits(velt::db::Connection& conn, const std::string& table) {
    conn.execute("DELETE FROM sqlite_sequence WHERE name = ?", {table});
    conn.execute("INSERT INTO sqlite_sequence (name, seq) VALUES (?, 2147483647)", {table});
}

}  // namespace velt::testsupport
