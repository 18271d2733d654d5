#pragma once
// The working copy of one dialog opening, private to the connection the
// dialog works on.
//
// ApplMainTemp (the copy of a subject's records), ApplMainTemp1 (its scratch
// twin for saving) and TempEdit (the record editor's edit list) are single
// tables of the database file: another program's editor, or the search
// agent's thread, refilling them while a dialog is open would make the
// dialog show and save foreign rows. A private working copy creates TEMP
// tables of the same names and columns on one connection. SQLite resolves an
// unqualified table name to the TEMP table first, so every statement of that
// connection, the landed procedures included (CopySubjectToTemp,
// SaveGridEdits, SaveRecordEdits, ...), uses the private tables unchanged,
// while every other connection keeps seeing the file's tables. The tables
// disappear when the copy is closed (and with the connection).
//
// A dialog opens one at its Load and closes it when it unloads; everything
// its procedures write into the working copy meanwhile stays private. The
// tables live where the connection keeps its TEMP tables (a temporary file,
// with the connection's page cache in front), never whole in memory.
//
// Threads: a copy belongs to the thread of its connection. The connection
// must outlive the copy (a data-manager connection that a copy holds is not
// dropped to follow the data source).

#include "datamgr/core/db/MgrConnection.h"
#include "platform/db/Connection.h"

#include <cstdint>
#include <memory>

namespace velt::mgr {

class PrivateWorkingCopy {
public:
    // Which tables the copy holds.
    enum Tables : unsigned {
        kRecords = 1,   // ApplMainTemp and ApplMainTemp1
        kEditList = 2,  // TempEdit
    };

    // Creates the TEMP tables on `conn`, empty, with the indexes and the
    // numbering trigger of the file's tables (and an index on `state`, which
    // the saves select by). TEMP tables of these names left on the
    // connection by a copy that is gone are dropped first. Throws VbError
    // when a live copy on this connection holds one of the tables already
    // (two dialogs sharing one private copy would mix their rows again), and
    // DbError when the database refuses; nothing is left behind then.
    PrivateWorkingCopy(velt::db::Connection& conn, unsigned tables);
    // The same on a data-manager connection, which the copy holds: it is not
    // dropped to follow the data source while the copy lives.
    PrivateWorkingCopy(MgrConnection& conn, unsigned tables);
    // Closes the copy.
    ~PrivateWorkingCopy();
    PrivateWorkingCopy(const PrivateWorkingCopy&) = delete;
    PrivateWorkingCopy& operator=(const PrivateWorkingCopy&) = delete;

    // Drops the TEMP tables; the connection sees the file's tables again.
    // Idempotent; never throws (a drop that fails leaves the table to the
    // next copy of the connection, which drops it first).
    void close() noexcept;
    bool isOpen() const noexcept { return m_open; }
    unsigned tables() const noexcept { return m_tables; }

private:
    velt::db::Connection& m_conn;
    MgrConnection* m_holder = nullptr;
    unsigned m_tables;
    bool m_open = false;
};

// A private copy on the calling thread's shared connection (gConn), which is
// opened first when it does not exist and is held while the copy lives.
// Throws as the constructor, and the closed-object error when the connection
// cannot be opened.
std::unique_ptr<PrivateWorkingCopy> OpenPrivateWorkingCopy(unsigned tables = PrivateWorkingCopy::kRecords);

// True when the connection has a TEMP table of that name.
bool hasPrivateTable(velt::db::Connection& conn, const char* table);

}  // namespace velt::mgr
