#pragma once
// The functions of a connection's statements written in C++
// (Connection::createFunction, createTextFunction), and those of them a
// connection keeps to make again on a handle of its file opened again (a
// file read as it is, Connection.h). Internal to platform_db.

#include "platform/db/Connection.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace velt::db::detail {

// Makes `fn` a function of the statements of `db` (as
// Connection::createFunction, createTextFunction describe). Throws DbError.
void makeScalarFunction(sqlite3* db, const std::string& name, int argc, ScalarFunction fn);
void makeTextFunction(sqlite3* db, const std::string& name, TextFunction fn);

// The functions made on a connection, kept for a handle opened again: a
// function of the same name (and number of arguments) replaces the one
// kept before.
class KeptFunctions {
public:
    void keepScalar(const std::string& name, int argc, const ScalarFunction& fn);
    void keepText(const std::string& name, const TextFunction& fn);
    // Makes every function kept on `db`. Throws DbError.
    void makeOn(sqlite3* db) const;

private:
    struct Scalar {
        std::string name;
        int argc;
        ScalarFunction fn;
    };
    struct Text {
        std::string name;
        TextFunction fn;
    };
    std::vector<Scalar> m_scalars;
    std::vector<Text> m_texts;
};

}  // namespace velt::db::detail
