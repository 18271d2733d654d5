#pragma once
// A unit of writes that either all happen or none: a write transaction
// (BEGIN IMMEDIATE, so it waits for another writer instead of failing) when
// the connection has none open, otherwise a savepoint inside the one that
// is open, so that the unit nests in a caller's batch. Not committed when
// it is destroyed, it rolls back (to the savepoint). Lives on the stack of
// the code that owns the writes; one thread.

#include "platform/db/Connection.h"

namespace velt::mgr::intake {

class WriteScope {
public:
    explicit WriteScope(velt::db::Connection& conn);  // throws DbError
    ~WriteScope();                                    // never throws
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    void commit();  // throws DbError

    // True when the scope is a savepoint inside a caller's transaction.
    bool nested() const noexcept { return m_nested; }

private:
    velt::db::Connection& m_conn;
    bool m_nested;
    bool m_open = true;
};

}  // namespace velt::mgr::intake
