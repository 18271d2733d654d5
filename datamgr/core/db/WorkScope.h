#pragma once
// One piece of database work that is done whole or not at all. On a
// connection without a transaction the scope begins one (BEGIN IMMEDIATE);
// inside a caller's transaction it takes a savepoint, so that an error
// undoes exactly this work and leaves the caller's earlier statements to
// the caller. Keep scopes short: other programs wait for the write lock
// while one is open, and never keep one open across a dialog.

#include "platform/db/Connection.h"

#include <string>

namespace velt::mgr::charts {

class WorkScope {
public:
    // Throws DbError when the transaction or savepoint cannot be begun.
    explicit WorkScope(velt::db::Connection& conn);
    // Rolls back unless commit() ran; never throws.
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

    // Makes the work stay (commits the transaction or releases the
    // savepoint into the caller's transaction). Throws DbError; the
    // destructor then undoes the work.
    void commit();

private:
    velt::db::Connection& m_conn;
    std::string m_savepoint;  // empty when the scope owns the transaction
    bool m_open = true;
};

}  // namespace velt::mgr::charts
