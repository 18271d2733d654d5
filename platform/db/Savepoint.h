#pragma once
// A savepoint that is rolled back unless released: a unit of work that nests
// inside a caller's transaction and, outside one, begins a deferred
// transaction, which takes no write lock of the file until the unit writes
// a table of the file (work on the connection's TEMP tables never waits for
// another program's writer). The name tells units apart in SQLite's own
// messages (an identifier of the code, never outside input); units of the
// same name may nest. Lives on the stack of the code that owns the work.

#include "platform/db/Connection.h"

#include <string>

namespace velt::db {

class Savepoint {
public:
    explicit Savepoint(Connection& conn, std::string name = "unit");  // throws DbError
    ~Savepoint();                                                      // never throws
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();  // throws DbError; after a failed release the destructor rolls back

private:
    Connection& m_conn;
    std::string m_name;
    bool m_open = true;
};

}  // namespace velt::db
