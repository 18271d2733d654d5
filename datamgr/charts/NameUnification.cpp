#include "datamgr/charts/NameUnification.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/FoldedNames.h"
#include "datamgr/core/charts/KeptReads.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "platform/db/DbError.h"
#include "platform/db/RowStream.h"
#include "platform/db/Savepoint.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velt::mgr::charts {

using velt::db::Variant;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;  // (representative, spelling)

// Names compare without regard to ASCII case, as SQLite's NOCASE does.
std::string folded(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// For each spelling that some pair replaces, the name it ends as when the
// pairs are applied one after the other in stored order: its earliest pair
// replaces it, then the earliest later pair whose spelling is the name it
// has become, and so on. Spellings equal without regard to case end alike;
// the first spelling met stands for them.
std::vector<std::pair<std::string, std::string>> finalNames(const Pairs& pairs) {
    std::map<std::string, std::vector<std::size_t>> bySpelling;  // folded spelling -> pairs, in order
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::vector<std::size_t>& at = bySpelling[folded(pairs[i].second)];
        if (at.empty()) out.push_back({pairs[i].second, std::string()});
        at.push_back(i);
    }
    for (auto& [spelling, name] : out) {
        std::string current = folded(spelling);
        std::size_t next = 0;  // pairs before this one are behind
        for (;;) {
            const auto found = bySpelling.find(current);
            if (found == bySpelling.end()) break;
            const std::vector<std::size_t>& at = found->second;
            const auto later = std::lower_bound(at.begin(), at.end(), next);
            if (later == at.end()) break;
            name = pairs[*later].first;
            current = folded(name);
            next = *later + 1;
        }
    }
    return out;
}

// The final name of each spelling that a pair replaces, for the function
// unified_name of the connection's statements.
using FinalNames = std::unordered_map<std::string, std::string, FoldedHash, FoldedEqual>;

// The final names the connection's unified_name looks names up in: made
// and registered on the first load of each connection of the thread.
// unified_name(x) is the name x ends as under the pairs of the load
// running, x itself when no pair replaces it, NULL for NULL.
FinalNames& finalNamesOf(velt::db::Connection& conn) {
    thread_local std::unordered_map<std::uint64_t, std::shared_ptr<FinalNames>> registered;
    std::shared_ptr<FinalNames>& names = registered[conn.id()];
    if (!names) {
        auto made = std::make_shared<FinalNames>();
        conn.createTextFunction("unified_name", [made](std::string_view name) -> std::optional<std::string_view> {
            const auto found = made->find(name);
            return found == made->end() ? name : std::string_view(found->second);
        });
        names = std::move(made);
    }
    return *names;
}

// What a loaded scratch table holds, so that loading the same again can be
// skipped: the load's subject, root, kind and pairs, the state of the
// working tables it read, and the state of the scratch table right after.
struct Loaded {
    std::int32_t subjectId = 0;
    std::int32_t rootId = 0;
    NameKind kind = NameKind::Applicants;
    NamedPatents patents = NamedPatents::All;
    Pairs pairs;
    TablesState read;
    TablesState written;
};

std::optional<Loaded>& loadedInto(NameTable table) {
    thread_local std::optional<Loaded> loaded[2];
    return loaded[table == NameTable::TempTb ? 0 : 1];
}

// Rows counted by name, with letter case folded: a name is spelled as its
// first row (the lowest row id) spells it, and the rows without a name make
// one group of their own.
class NameGroups {
public:
    void add(std::string_view text, std::int64_t rowid) {
        auto found = m_groups.find(text);
        if (found == m_groups.end())
            found = m_groups.emplace(std::string(text), Group{0, rowid, std::string(text)}).first;
        Group& group = found->second;
        ++group.count;
        if (rowid < group.first) {
            group.first = rowid;
            group.spelling = std::string(text);
        }
    }

    void addNameless(std::int64_t rowid) {
        if (!m_unnamed) m_unnamed = Group{0, rowid, std::string()};
        ++m_unnamed->count;
    }

    // (name, count) rows, most first; equal counts by name, the rows
    // without a name (NULL) before every name.
    std::vector<KeptRow> ranked() const {
        std::vector<const Group*> order;
        order.reserve(m_groups.size() + 1);
        for (const auto& [key, group] : m_groups) order.push_back(&group);
        const Group* nameless = m_unnamed ? &*m_unnamed : nullptr;
        if (nameless) order.push_back(nameless);
        std::sort(order.begin(), order.end(), [nameless](const Group* a, const Group* b) {
            if (a->count != b->count) return a->count > b->count;
            if (a == nameless || b == nameless) return a == nameless && b != nameless;
            return foldedLess(a->spelling, b->spelling);
        });
        std::vector<KeptRow> out;
        out.reserve(order.size());
        for (const Group* group : order)
            out.push_back({group == nameless ? Variant::null() : Variant(group->spelling), Variant(group->count)});
        return out;
    }

private:
    struct Group {
        std::int64_t count = 0;
        std::int64_t first = 0;
        std::string spelling;
    };
    std::unordered_map<std::string, Group, FoldedHash, FoldedEqual> m_groups;
    std::optional<Group> m_unnamed;
};

}  // namespace

void loadUnifiedNames(std::int32_t subjectId, std::int32_t rootId, NameKind kind, NameTable table,
                      ScratchIndexes indexes, NamedPatents patents) {
    velt::db::Connection& conn = sharedConn().conn();
    usePrivateScratchTables(conn);
    const std::string scratch = table == NameTable::TempTb ? "TempTb" : "TempTb2";
    const bool applicants = kind == NameKind::Applicants;
    const std::string names = applicants ? "ApplAssignee" : "ApplInventor";

    Pairs pairs;
    readRows(std::string("SELECT ref_name, real_name FROM ") + (applicants ? "RefAssignee" : "RefInventor") +
                 " WHERE root_id = ? ORDER BY rowid",
             {rootId}, [&](const velt::db::Recordset& rs) {
                 const Variant ref = SqlQuote(rs.field(0));
                 const Variant real = SqlQuote(rs.field(1));
                 if (!ref.isNull() && !real.isNull()) pairs.emplace_back(ref.toString(), real.toString());
             });

    // The same subject, pairs and working-table builds as the rows the
    // table holds, and nothing written to the table since: they are the
    // rows a load would write.
    std::optional<Loaded>& loaded = loadedInto(table);
    const std::optional<TablesState> read = tablesState(conn, {"SubjectAppl", names});
    if (loaded && read && loaded->subjectId == subjectId && loaded->rootId == rootId && loaded->kind == kind &&
        loaded->patents == patents && loaded->read == *read && loaded->pairs == pairs &&
        tablesState(conn, {scratch}) == loaded->written) {
        // Making an index writes no row: the table still holds what was kept.
        useScratchIndexes(conn, scratch, indexes);
        return;
    }
    loaded.reset();

    // Outside any transaction the savepoint begins a deferred one: the load
    // writes only the connection's private tables and never waits for the
    // write lock of the shared file.
    velt::db::Savepoint unit(conn, "unify_names");
    // Each name goes in as the name its pairs make of it, looked up in
    // memory by the connection's unified_name.
    FinalNames& finals = finalNamesOf(conn);
    // Held only while the load runs.
    struct Forget {
        FinalNames& names;
        ~Forget() { names.clear(); }
    } forget{finals};
    finals.clear();
    for (auto& [spelling, name] : finalNames(pairs)) finals.emplace(std::move(spelling), std::move(name));
    refillScratchTable(
        conn, scratch,
        [&] {
            runStatement("INSERT INTO " + scratch + "(col_str, col_str1) SELECT unified_name(b." +
                             (applicants ? "Assignee" : "Inventor") + "), a.appl_num FROM SubjectAppl a, " + names +
                             " b WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num",
                         {subjectId});
            if (patents == NamedPatents::TwoOrMore)
                runStatement("DELETE FROM " + scratch + " WHERE col_str1 IN (SELECT col_str1 FROM " + scratch +
                             " GROUP BY col_str1 HAVING count(*) = 1)");
        },
        indexes);
    unit.release();

    // Kept only when the rows are there for good: inside a caller's
    // transaction they could still be rolled back.
    if (read && !conn.inTransaction()) {
        const std::optional<TablesState> written = tablesState(conn, {scratch});
        if (written) loaded = Loaded{subjectId, rootId, kind, patents, std::move(pairs), *read, *written};
    }
}

void readUnifiedNameCounts(NameTable table,
                           const std::function<void(const std::string& name, const std::string& count)>& name) {
    const std::string scratch = table == NameTable::TempTb ? "TempTb" : "TempTb2";
    readJoinedNameCounts("SELECT col_str, rowid FROM " + scratch, {}, "unified names", NamelessRows::Counted,
                         [&](const Variant& row, const std::string& count) {
                             name(row.isNull() ? std::string("UnKnown") : row.toString(), count);
                         });
}

void readNameRanking(NameTable table, std::int64_t& patents,
                     const std::function<void(const Variant& name, const std::string& count)>& name) {
    const std::string scratch = table == NameTable::TempTb ? "TempTb" : "TempTb2";
    NameGroups groups;
    std::unordered_set<std::string, FoldedHash, FoldedEqual> numbers;
    bool numberless = false;
    std::vector<KeptRow> ranked;
    readKeptReduced(
        sharedConn().conn(), "SELECT col_str, col_str1, rowid FROM " + scratch, {}, "name ranking",
        [&](const velt::db::RowStream& rs) {
            const std::int64_t rowid = rs.value(2).toInt64();
            if (rs.isNull(1))
                numberless = true;
            else if (const std::string_view number = rs.text(1); numbers.find(number) == numbers.end())
                numbers.emplace(number);
            if (rs.isNull(0))
                groups.addNameless(rowid);
            else
                groups.add(rs.text(0), rowid);
        },
        [&] {
            // The first row holds the number of distinct patents.
            std::vector<KeptRow> out{{Variant(static_cast<std::int64_t>(numbers.size() + (numberless ? 1 : 0)))}};
            std::vector<KeptRow> names = groups.ranked();
            out.insert(out.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
            return out;
        },
        [&](const KeptRow& row) { ranked.push_back(row); });
    if (ranked.empty()) throw velt::db::DbError("the name ranking of " + scratch + " gave no rows");
    patents = ranked.front()[0].toInt64();
    for (std::size_t i = 1; i < ranked.size(); ++i) name(ranked[i][0], ranked[i][1].toString());
}

void readJoinedNameCounts(const std::string& sql, const velt::db::Params& params, const std::string& reducer,
                          NamelessRows nameless,
                          const std::function<void(const Variant& name, const std::string& count)>& name) {
    NameGroups groups;
    // The two ways with the rows without a name keep apart.
    readKeptReduced(
        sharedConn().conn(), sql, params,
        reducer + (nameless == NamelessRows::Counted ? " (nameless counted)" : " (nameless skipped)"),
        [&](const velt::db::RowStream& rs) {
            const std::int64_t rowid = rs.value(1).toInt64();
            if (!rs.isNull(0))
                groups.add(rs.text(0), rowid);
            else if (nameless == NamelessRows::Counted)
                groups.addNameless(rowid);
        },
        [&] { return groups.ranked(); }, [&](const KeptRow& row) { name(row[0], row[1].toString()); });
}

}  // namespace velt::mgr::charts
