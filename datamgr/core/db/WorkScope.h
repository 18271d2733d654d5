#pragma once
// One piece of database work that is done whole or not at all. On a
// connection without a transaction the scope begins one (BEGIN IMMEDIATE,
// so it waits for another writer instead of failing, up to the busy retry
// limit and showing the wait: BeginWaitingForWriters); inside a caller's
// transaction it takes a savepoint, so that the unit nests in the caller's
// batch and an error undoes exactly this work, leaving the caller's earlier
// statements to the caller. Lives on the stack of the code that owns the
// writes; one thread. Keep scopes short: other programs wait for the write
// lock while one is open, and never keep one open across a dialog.

#include "platform/db/Connection.h"

#include <string>

namespace velt::mgr {

class WorkScope {
public:
    // Throws DbError when the transaction or savepoint cannot be begun.
    explicit WorkScope(velt::db::Connection& conn);
    // Rolls back (to the savepoint) unless commit() ran; never throws.
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

    // Makes the work stay (commits the transaction or releases the
    // savepoint into the caller's transaction). Throws DbError; the
    // destructor then undoes the work.
    void commit();

    // True when the scope is a savepoint inside a caller's transaction.
    bool nested() const noexcept { return !m_savepoint.empty(); }

private:
    velt::db::Connection& m_conn;
    std::string m_savepoint;  // empty when the scope owns the transaction
    bool m_open = true;
};

}  // namespace velt::mgr
