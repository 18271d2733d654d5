#pragma once
// Fixture builders for the analysis database: a new database registered as
// the data source velt2, a small subject tree, job rows and raw hits, and
// files that carry the tables by which the older layouts are told apart.

#include "datamgr/core/db/Database.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velt::testsupport {

// Creates a new analysis database (all tables, row 1 of ArcSubjectTree, the
// merge_type row, then the table groups of other parts given) in `file` and
// registers it as the data source velt2.
void newAnalysisDatabase(const std::filesystem::path& file, const std::vector<velt::mgr::TableGroup>& groups = {});

// Points the data source velt2 at a file (which need not exist).
void useAsDataSource(const std::filesystem::path& file);

// The working folder as the main program leaves it with `database` as its
// current file: Veltpath.dat, dsn.dat and DBN.dat (the root "VELT 2.1").
void recordAsCurrentFile(const std::filesystem::path& workingFolder, const std::filesystem::path& database);

// A file of the oldest layout: the table TBJUJE (with ApplMain too when
// `withApplMain`, which does not make it a current file).
void makeV10File(const std::filesystem::path& file, bool withApplMain = false);
// A file of the intermediate layout: ArcSubjectTree, SubjectAppl and ApplInfo,
// no ApplMain.
void makeV20File(const std::filesystem::path& file);
// A file that is not a database at all.
void makeNonDatabaseFile(const std::filesystem::path& file);

// Another tool puts a copy of `file` in its place, as one may that compacts
// a file or puts a saved copy back: Python's sqlite3 copies it through
// SQLite's backup into `copy`, which is then renamed over `file`. A program
// that has `file` open keeps the replaced one. True when the tool succeeded.
bool putCopyInPlaceOf(const std::filesystem::path& file, const std::filesystem::path& copy);

// Adds a subject row (status 2) and gives its id.
std::int32_t addSubject(velt::db::Connection& conn, const std::string& name, std::int32_t parent);

// The subject tree used by the walks' tests, below row 1:
//   반도체 (top) ─ 메모리 ─ DRAM
//               └ 로직
//   배터리 (top) ─ 전극
// Ids grow from parent to child, as in every tree the programs build.
struct SmallTree {
    std::int32_t semiconductor = 0;  // top-level
    std::int32_t memory = 0;         // child of semiconductor
    std::int32_t logic = 0;          // child of semiconductor
    std::int32_t dram = 0;           // child of memory
    std::int32_t battery = 0;        // top-level
    std::int32_t electrode = 0;      // child of battery
};
SmallTree addSmallTree(velt::db::Connection& conn);

// Adds an ArcJobLog row and gives its id.
std::int32_t addJob(velt::db::Connection& conn, std::int32_t subjectId, const std::string& jobType = "Agent");

// Adds one raw hit of a job to AgtSearchResult.
void addSearchHit(velt::db::Connection& conn, std::int32_t jobId, const std::string& applNum);

// Makes the next AutoNumber of `table` exceed the 32-bit range, so that
// reading the new id back fails.
void pushAutoNumberPast32Bits(velt::db::Connection& conn, const std::string& table);

}  // namespace velt::testsupport
