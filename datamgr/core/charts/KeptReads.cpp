#include "datamgr/core/charts/KeptReads.h"

#include "datamgr/core/charts/WorkTableState.h"
#include "datamgr/core/charts/WorkTables.h"
#include "platform/db/DbError.h"
#include "platform/db/RowStream.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <list>
#include <memory>
#include <string_view>

namespace velt::mgr::charts {

using velt::db::Params;
using velt::db::Variant;

namespace {

constexpr std::array<const char*, 9> kWorkTables = {"SubjectAppl",  "ApplInfo",     "ApplPriority",
                                                    "ApplAssignee", "ApplInventor", "ApplIpc",
                                                    "ApplUscode",   "ApplFamily",   "ApplCitation"};
constexpr std::array<const char*, 4> kScratchTables = {"TempTb", "TempTb1", "TempTb2", "TempTb3"};

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

template <std::size_t N>
const char* oneOf(const std::array<const char*, N>& names, std::string_view word) {
    for (const char* name : names)
        if (sameName(name, word)) return name;
    return nullptr;
}

// A word of the statement, with the word before it when the two are joined
// by a dot ("main" of "main.TempTb").
struct Word {
    std::string qualifier;
    std::string name;
};

bool wordChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

// The identifiers of a statement: plain words and quoted names ("x", [x],
// `x`); string literals and comments are passed over.
std::vector<Word> wordsOf(std::string_view sql) {
    std::vector<Word> words;
    std::string last;  // the previous word, while only a dot follows it
    bool afterDot = false;
    std::size_t i = 0;
    const auto add = [&](std::string word) {
        words.push_back({afterDot ? last : std::string(), word});
        last = std::move(word);
        afterDot = false;
    };
    while (i < sql.size()) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (c == '\'') {
            const std::size_t end = sql.find('\'', i + 1);
            // A doubled quote inside a literal ends one literal and starts
            // the next, which reads the same for this purpose.
            i = end == std::string_view::npos ? sql.size() : end + 1;
            last.clear();
            afterDot = false;
        } else if (c == '"' || c == '[' || c == '`') {
            const char close = c == '[' ? ']' : static_cast<char>(c);
            const std::size_t end = sql.find(close, i + 1);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end;
            add(std::string(sql.substr(i + 1, stop - i - 1)));
            i = stop + 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (wordChar(c) && !std::isdigit(c)) {
            std::size_t j = i;
            while (j < sql.size() && wordChar(static_cast<unsigned char>(sql[j]))) ++j;
            add(std::string(sql.substr(i, j - i)));
            i = j;
        } else if (c == '.') {
            afterDot = !last.empty();
            ++i;
        } else {
            if (!std::isspace(c)) {
                last.clear();
                afterDot = false;
            }
            ++i;
        }
    }
    return words;
}

// A JSON array of the words' names, for json_each. Quotes and backslashes
// are escaped; control characters cannot be in a name that matters.
std::string jsonNames(const std::vector<Word>& words) {
    std::string out = "[";
    for (const Word& w : words) {
        if (out.size() > 1) out += ',';
        out += '"';
        for (char ch : w.name) {
            if (ch == '"' || ch == '\\') out += '\\';
            if (static_cast<unsigned char>(ch) < 0x20) continue;
            out += ch;
        }
        out += '"';
    }
    return out + "]";
}

// The tables the words name, as the connection resolves them: a name of
// the connection's own TEMP schema before one of the file.
struct Named {
    std::string schema;
    std::string name;
};

std::vector<Named> tablesNamed(velt::db::Connection& conn, const std::vector<Word>& words) {
    std::vector<Named> named;
    if (words.empty()) return named;
    velt::db::RowStream rs(conn,
                           "SELECT 'temp', name FROM temp.sqlite_schema WHERE type IN ('table', 'view') AND "
                           "name COLLATE NOCASE IN (SELECT value FROM json_each(?1)) UNION ALL "
                           "SELECT 'main', name FROM main.sqlite_schema WHERE type IN ('table', 'view') AND "
                           "name COLLATE NOCASE IN (SELECT value FROM json_each(?1))",
                           {jsonNames(words)});
    while (rs.next()) {
        const std::string name(rs.text(1));
        const bool shadowed = std::any_of(named.begin(), named.end(),
                                          [&](const Named& n) { return n.schema == "temp" && sameName(n.name, name); });
        if (!shadowed) named.push_back({std::string(rs.text(0)), name});
    }
    return named;
}

// The marks of one table (see KeptReads.h); false when it cannot be kept.
bool markTable(velt::db::Connection& conn, const std::string& schema, const std::string& table,
               std::vector<std::int64_t>& marks) {
    if (schema == "temp") {
        const char* scratch = oneOf(kScratchTables, table);
        if (!scratch) return false;
        conn.countWritesTo("temp", scratch);
        const Variant top = conn.scalar(std::string("SELECT max(rowid) FROM temp.") + scratch);
        marks.push_back(static_cast<std::int64_t>(conn.writesTo("temp", scratch)));
        marks.push_back(top.isNull() ? -1 : top.toInt64());
        return true;
    }
    const char* work = oneOf(kWorkTables, table);
    if (!work) return false;
    const std::optional<WorkTableBuild> build = heldWorkTable(conn, work);
    if (!build) return false;
    marks.push_back(build->subjectId);
    marks.push_back(build->stamp);
    return true;
}

// The state of the tables a statement names; nothing when it cannot be kept.
std::optional<TablesState> stateOfStatement(velt::db::Connection& conn, const std::string& sql) {
    const std::vector<Word> words = wordsOf(sql);
    // A scratch table named in the file's schema ("main.TempTb") is shared
    // with every program.
    for (const Word& w : words)
        if (sameName(w.qualifier, "main") && oneOf(kScratchTables, w.name)) return std::nullopt;
    TablesState state{conn.id(), {}};
    for (const Named& n : tablesNamed(conn, words))
        if (!markTable(conn, n.schema, n.name, state.marks)) return std::nullopt;
    return state;
}

struct Kept {
    std::uint64_t connection = 0;
    std::string sql;
    Params params;
    std::string reducer;  // empty for the query's own rows
    TablesState state;
    std::vector<KeptRow> rows;
};

struct ThreadKept {
    std::list<Kept> reads;  // most recently used first
    std::uint64_t hits = 0;
};

ThreadKept& threadKept() {
    thread_local ThreadKept kept;
    return kept;
}

// Rows kept beyond this many values are not worth holding in memory.
constexpr std::size_t kMostValuesKept = 4'000'000;

}  // namespace

std::optional<TablesState> tablesState(velt::db::Connection& conn, const std::vector<std::string>& tables) {
    TablesState state{conn.id(), {}};
    std::vector<Word> words;
    for (const std::string& t : tables) words.push_back({std::string(), t});
    const std::vector<Named> named = tablesNamed(conn, words);
    for (const std::string& t : tables) {
        const auto found =
            std::find_if(named.begin(), named.end(), [&](const Named& n) { return sameName(n.name, t); });
        if (found == named.end() || !markTable(conn, found->schema, found->name, state.marks)) return std::nullopt;
    }
    return state;
}

namespace {

// The rows kept for the statement, its values and `reducer` when the tables
// it names are as they were; otherwise `read`'s rows, kept where allowed.
std::vector<KeptRow> keptRows(velt::db::Connection& conn, const std::string& sql, const Params& params,
                              const std::string& reducer, const std::function<std::vector<KeptRow>()>& read) {
    ThreadKept& kept = threadKept();
    const std::optional<TablesState> state = stateOfStatement(conn, sql);
    auto found = std::find_if(kept.reads.begin(), kept.reads.end(), [&](const Kept& k) {
        return k.connection == conn.id() && k.sql == sql && k.params == params && k.reducer == reducer;
    });
    if (found != kept.reads.end() && state && found->state == *state) {
        ++kept.hits;
        kept.reads.splice(kept.reads.begin(), kept.reads, found);
        // A copy, so that a caller reading again while it goes through the
        // rows changes nothing under its loop.
        return kept.reads.front().rows;
    }
    if (found != kept.reads.end()) kept.reads.erase(found);

    std::vector<KeptRow> rows = read();
    std::size_t values = 0;
    for (const KeptRow& r : rows) values += r.size();
    // Rows read inside a transaction may yet be rolled back, and a rollback
    // is no counted write: they are not kept.
    if (state && values <= kMostValuesKept && !conn.inTransaction()) {
        kept.reads.push_front(Kept{conn.id(), sql, params, reducer, *state, rows});
        if (kept.reads.size() > kKeptReads) kept.reads.pop_back();
    }
    return rows;
}

}  // namespace

void readKept(velt::db::Connection& conn, const std::string& sql, const Params& params,
              const std::function<void(const KeptRow&)>& row) {
    const std::vector<KeptRow> rows = keptRows(conn, sql, params, std::string(), [&] {
        std::vector<KeptRow> read;
        velt::db::RowStream rs(conn, sql, params);
        while (rs.next()) {
            KeptRow r;
            r.reserve(static_cast<std::size_t>(rs.columnCount()));
            for (int i = 0; i < rs.columnCount(); ++i) r.push_back(rs.value(i));
            read.push_back(std::move(r));
        }
        return read;
    });
    for (const KeptRow& r : rows) row(r);
}

void readKeptReduced(velt::db::Connection& conn, const std::string& sql, const Params& params,
                     const std::string& reducer, const std::function<void(const velt::db::RowStream&)>& reduce,
                     const std::function<std::vector<KeptRow>()>& finish,
                     const std::function<void(const KeptRow&)>& row) {
    if (reducer.empty()) throw velt::db::DbError("a reduction needs a name");
    const std::vector<KeptRow> rows = keptRows(conn, sql, params, reducer, [&] {
        {
            velt::db::RowStream rs(conn, sql, params);
            while (rs.next()) reduce(rs);
        }
        return finish();
    });
    for (const KeptRow& r : rows) row(r);
}

std::optional<TablesState> heldSubjectPatentsState(velt::db::Connection& conn, std::int32_t subjectId) {
    const std::optional<WorkTableBuild> held = heldWorkTable(conn, "SubjectAppl");
    if (!held || held->subjectId != subjectId) return std::nullopt;
    return tablesState(conn, {"SubjectAppl"});
}

std::optional<TablesState> subjectPatentsState(velt::db::Connection& conn, std::int32_t subjectId) {
    BuildSubjectAppl(subjectId, 0);
    return heldSubjectPatentsState(conn, subjectId);
}

void forgetKeptReads() {
    threadKept().reads.clear();
}

std::uint64_t keptReadHits() {
    return threadKept().hits;
}

}  // namespace velt::mgr::charts
