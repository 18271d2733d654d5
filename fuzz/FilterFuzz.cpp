// The filter dialog's criteria: seventeen texts and the two list entries
// from the input. A condition the translator gives must be one expression
// that the database accepts after "WHERE subject_id = ? AND" and runs.

#include "datamgr/navigator/FilterTranslation.h"
#include "fuzz/FuzzSupport.h"

#include <sqlite3.h>

namespace {

// Built on the first call and kept for the whole process, so later inputs skip the setup. Each
// table has a row because SQLite evaluates a condition only against rows: on empty tables, an
// error that arises during evaluation would go unseen.
sqlite3* database() {
    static sqlite3* db = [] {
        sqlite3* made = nullptr;
        if (sqlite3_open(":memory:", &made) != SQLITE_OK) std::abort();
        const char* schema =
            "CREATE TABLE ApplMain(subject_id INTEGER, appl_num TEXT, public_num TEXT, anno_num TEXT, reg_num TEXT, "
            "priority_nums TEXT, appl_date TEXT, public_date TEXT, anno_date TEXT, reg_date TEXT, priority_date TEXT, "
            "title TEXT, abstract TEXT, claim_scope TEXT, assignees TEXT, inventors TEXT, valid_thru TEXT, "
            "appl_country TEXT, assignees_country TEXT, code_tech TEXT, code_importance TEXT, code_value TEXT, "
            "ipc TEXT, uscodes TEXT, fis TEXT, patent_class TEXT);"
            "CREATE TABLE ApplPriority(appl_num TEXT, priority_date TEXT);"
            "INSERT INTO ApplMain(subject_id, appl_num, title, appl_date, patent_class) "
            "VALUES(1, 'KR1', 'solar cell', '1995-03-01', '21');"
            "INSERT INTO ApplPriority VALUES('KR1', '1994-12-31');";
        if (sqlite3_exec(made, schema, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
        return made;
    }();
    return db;
}

void mustRun(const std::string& condition) {
    const std::string sql = "SELECT count(*) FROM ApplMain WHERE subject_id = ? AND " + condition;
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // The tail points behind the first statement. A condition such as "1=1; SELECT 2" would
    // prepare without error but leave text there, which the check below catches.
    if (sqlite3_prepare_v2(database(), sql.c_str(), int(sql.size()), &stmt, &tail) != SQLITE_OK) std::abort();
    // One statement, nothing but blanks after it.
    while (tail && (*tail == ' ' || *tail == '\t')) ++tail;
    if (!stmt || (tail && *tail)) std::abort();
    sqlite3_bind_int(stmt, 1, 1);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    // A count(*) query gives exactly one row even when nothing matches, so any other result is an
    // error while running.
    if (rc != SQLITE_ROW) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velt::mgr::navigator;
    velt::fuzz::FuzzedData in(data, size);
    FilterInputs inputs;
    inputs.numberEntry = in.ConsumeIntegralInRange(-1, 5);
    inputs.dateEntry = in.ConsumeIntegralInRange(-1, 5);
    // A line edit holds no NUL character (SQLite would end the statement
    // there).
    for (std::string& text : inputs.texts) {
        // The limit is the whole input, so one text may use up all the bytes and leave the later
        // ones empty.
        text = in.ConsumeRandomLengthString(size);
        std::erase(text, '\0');
    }
    CriterionTexts criteria, conditions;
    std::int16_t index = 0;
    std::string message;
    if (ConvertCriteria(inputs, criteria, conditions, index, message) != kConverted) {
        // Refusing the input is a valid outcome, but it must come with a message and the index of
        // an existing criterion.
        if (message.empty() || index < 0 || index >= kCriteria) std::abort();
        return 0;
    }
    const std::string kind = KindCondition(in.ConsumeBool(), in.ConsumeBool(), PublicationState::Published);
    mustRun(WhereSyntax(conditions, inputs.dateEntry, kind));
    for (int i = 0; i < kCriteria; ++i) {
        const std::string count = CountCondition(conditions, i, inputs.dateEntry);
        // Each criterion is also run alone. The parentheses keep an OR inside it together: AND
        // binds tighter, so "subject_id = ? AND a OR b" would also count rows of other subjects
        // where b holds.
        if (!count.empty()) mustRun("(" + count + ")");
    }
    return 0;
}
