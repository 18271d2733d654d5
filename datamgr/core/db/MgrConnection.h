#pragma once
// The data manager's connection object: it exists before it is open and
// stays in place when opening failed, as the callers test only whether the
// object exists. Every use of a connection that is not open fails with the
// closed-object error. Belongs to one thread (module state).

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace velt::db {
class AccessFile;
}

namespace velt::mgr {

class MgrConnection {
public:
    MgrConnection() = default;

    // Opens the file; throws DbError when it is missing or not a database
    // (the object then stays closed). The analysis database in use is opened
    // for writing (MustExist; read-only on read-only media); a file only
    // examined is opened ReadOnly and left as it was.
    void open(const std::filesystem::path& file, velt::db::OpenMode mode = velt::db::OpenMode::MustExist);
    // Opens the private SQLite copy of a legacy Access file read-only and
    // keeps the file object, whose copy lives as long as this connection
    // (closing or opening again removes it). file() names the Access file.
    void openAccessCopy(std::unique_ptr<velt::db::AccessFile> access);
    // The Access file behind the connection; null for an SQLite file.
    velt::db::AccessFile* accessFile() const noexcept { return m_access.get(); }
    // The file of the last open, also when that failed; empty before one.
    const std::filesystem::path& file() const noexcept { return m_file; }
    void close() noexcept;
    bool isOpen() const noexcept { return m_conn.has_value(); }

    // The open connection; throws VbError (closed object) when not open.
    velt::db::Connection& conn();

    std::int64_t execute(std::string_view sql, const velt::db::Params& params = {});
    velt::db::Variant scalar(std::string_view sql, const velt::db::Params& params = {});
    std::int64_t lastInsertId();
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const noexcept { return m_conn && m_conn->inTransaction(); }

    // Opens the record set on a query of this connection (static, read-only).
    void openRecordset(velt::db::Recordset& rs, std::string_view sql, const velt::db::Params& params = {});

    MgrConnection(const MgrConnection&) = delete;
    MgrConnection& operator=(const MgrConnection&) = delete;
    ~MgrConnection();
    // Dialogs' private working copies living on this connection
    // (PrivateWorkingCopy.h). While one lives, the connection is kept: it is
    // not dropped to follow the data source, which would take the copy with
    // it.
    void holdForWorkingCopy() noexcept { ++m_workingCopies; }
    void releaseWorkingCopy() noexcept {
        if (m_workingCopies > 0) --m_workingCopies;
    }
    bool heldByWorkingCopy() const noexcept { return m_workingCopies > 0; }
    // Whether something still works with this connection: a working copy, or
    // a user of the open connection (velt::db::Connection::inUse). Such a
    // connection is not closed, reopened or replaced.
    bool inUse() const noexcept { return heldByWorkingCopy() || (m_conn && m_conn->inUse()); }

private:
    // Declared before the connection, so that the connection to the copy
    // closes before the copy is removed.
    std::unique_ptr<velt::db::AccessFile> m_access;
    std::optional<velt::db::Connection> m_conn;
    std::filesystem::path m_file;
    int m_workingCopies = 0;
};

}  // namespace velt::mgr
