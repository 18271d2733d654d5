/*
 * Lets SQL statements call C++ functions. Registration puts a copy of the function on the heap and
 * gives it to SQLite, which passes it back to a callback on each call and deletes it through the
 * matching delete function. The callbacks turn SQLite values into C++ ones, and results or
 * exceptions back into SQLite's. KeptFunctions holds separate copies, from which the same
 * functions can be registered again on another handle.
 */
#include "platform/db/StatementFunctions.h"

#include "platform/db/SqliteUtil.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

namespace velt::db::detail {

namespace {

void callScalarFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* fn = static_cast<const ScalarFunction*>(sqlite3_user_data(ctx));
    // The caller is SQLite's C code, which an exception must not unwind through, so it becomes an
    // error of the running statement.
    try {
        std::vector<Variant> args;
        args.reserve(static_cast<std::size_t>(argc));
        for (int i = 0; i < argc; ++i) args.push_back(valueOf(argv[i]));
        const Variant result = (*fn)(args);
        switch (result.type()) {
            case Variant::Type::Empty:
            case Variant::Type::Null:
                sqlite3_result_null(ctx);
                break;
            case Variant::Type::Integer:
                sqlite3_result_int64(ctx, result.asInt64());
                break;
            case Variant::Type::Real:
                sqlite3_result_double(ctx, result.asDouble());
                break;
            case Variant::Type::Text:
                // SQLite takes its own copy of the text, since result is gone when this function
                // returns.
                sqlite3_result_text64(ctx, result.asText().data(), result.asText().size(), SQLITE_TRANSIENT,
                                      SQLITE_UTF8);
                break;
        }
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// SQLite calls this when the function is replaced or its connection closes.
void deleteScalarFunction(void* p) {
    delete static_cast<ScalarFunction*>(p);
}

void callTextFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A NULL argument gives NULL without calling the function, which therefore sees only text.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* fn = static_cast<const TextFunction*>(sqlite3_user_data(ctx));
    try {
        // The text is fetched before its length is asked for below, because fetching may convert
        // the value and the byte count must be that of the converted text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        if (!text) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        const std::optional<std::string_view> result =
            (*fn)(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
        // The view has to stay valid only until SQLite has copied it here; no value becomes NULL,
        // while an empty text stays a text.
        if (result)
            sqlite3_result_text64(ctx, result->data(), result->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        else
            sqlite3_result_null(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void deleteTextFunction(void* p) {
    delete static_cast<TextFunction*>(p);
}

}  // namespace

// Registered as deterministic: SQLite may reuse a result for equal arguments, so fn must depend on
// nothing else.
void makeScalarFunction(sqlite3* db, const std::string& name, int argc, ScalarFunction fn) {
    auto* owned = new ScalarFunction(std::move(fn));
    // On failure SQLite calls the destructor itself.
    if (sqlite3_create_function_v2(db, name.c_str(), argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, owned,
                                   callScalarFunction, nullptr, nullptr, deleteScalarFunction) != SQLITE_OK)
        throwSqlite(db);
}

void makeTextFunction(sqlite3* db, const std::string& name, TextFunction fn) {
    auto* owned = new TextFunction(std::move(fn));
    // On failure SQLite calls the destructor itself.
    if (sqlite3_create_function_v2(db, name.c_str(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, owned, callTextFunction,
                                   nullptr, nullptr, deleteTextFunction) != SQLITE_OK)
        throwSqlite(db);
}

// SQLite tells functions apart by name, ignoring ASCII case, and by argument count: Norm with 1
// argument replaces norm with 1, but stands beside norm with 2.
void KeptFunctions::keepScalar(const std::string& name, int argc, const ScalarFunction& fn) {
    m_scalars.erase(std::remove_if(m_scalars.begin(), m_scalars.end(),
                                   [&](const Scalar& f) {
                                       return f.argc == argc && sqlite3_stricmp(f.name.c_str(), name.c_str()) == 0;
                                   }),
                    m_scalars.end());
    m_scalars.push_back({name, argc, fn});
}

// The name alone decides here, as a text function is registered with exactly one argument.
void KeptFunctions::keepText(const std::string& name, const TextFunction& fn) {
    m_texts.erase(std::remove_if(m_texts.begin(), m_texts.end(),
                                 [&](const Text& f) { return sqlite3_stricmp(f.name.c_str(), name.c_str()) == 0; }),
                  m_texts.end());
    m_texts.push_back({name, fn});
}

// Each registration gets a fresh copy, so the kept ones can serve further handles. A failure
// throws midway and leaves the functions made so far on db.
void KeptFunctions::makeOn(sqlite3* db) const {
    for (const Scalar& f : m_scalars) makeScalarFunction(db, f.name, f.argc, f.fn);
    for (const Text& f : m_texts) makeTextFunction(db, f.name, f.fn);
}

}  // namespace velt::db::detail
