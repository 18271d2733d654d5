/*
 * Builds the SQL for lists and charts over one subject's filtered patents, runs it and returns
 * text lines with the time taken. List statements are put together from parts (CTEs and a select)
 * that runParts joins into one text; many chart statements take their joins, conditions and item
 * expression from source(). Numbered statements bind the root as ?1 and the subject as ?2, with
 * any further values after them. Unless simple names are asked for, the constructor must first
 * fill the temp tables that name joins read. The functions at the end turn stored grids of row,
 * col and val into sorted lines.
 */
#include "bench/support/ChartStatements.h"

#include "platform/db/Recordset.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <utility>

namespace velt::bench {

namespace {

const char* pairTable(Names kind) {
    return kind == Names::Applicants ? "RefAssignee" : "RefInventor";
}

const char* listColumn(Names kind) {
    return kind == Names::Applicants ? "assignees" : "inventors";
}

// "chosen(item) AS (VALUES (?5), (?6), ...)", the items appended to params
// and numbered after those before them (a statement may name those by
// number after these).
std::string chosenValues(const char* cte, const std::vector<std::string>& items, velt::db::Params& params) {
    // With the root and subject already in params, items A and B give "(VALUES (?3), (?4))". The
    // number is the list's size after the append, so params must hold exactly the values bound so
    // far, in order. At least one item is needed, since VALUES without a row is not valid SQL.
    std::string sql = std::string(cte) + "(item) AS (VALUES ";
    for (std::size_t i = 0; i < items.size(); ++i) {
        params.emplace_back(items[i]);
        sql += (i ? ", (?" : "(?") + std::to_string(params.size()) + ")";
    }
    return sql + ")";
}

// The subject's filtered patents' IPC codes cut at `length`, each patent
// once per code, with the application year: codes(appl_num, code, yr).
std::string ipcCodes(int length) {
    // DISTINCT works on the cut code, so a patent with two symbols that share their first `length`
    // characters gives one row. NOCASE makes codes that differ only in case count as the same one.
    return "codes(appl_num, code, yr) AS (SELECT DISTINCT a.appl_num, substr(trim(j.value, ' '), 1, " +
           std::to_string(length) + ") COLLATE NOCASE, substr(a.appl_date, 1, 4) FROM ApplMain a, json_each(" +
           jsonListOf("a.ipc") + ") j WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND trim(j.value, ' ') <> '')";
}

// The subject's filtered patents, as every chart statement reads them.
const char* const kFiltered = " WHERE a.subject_id = ?2 AND a.filter_flag = 1";

}  // namespace

// The plan goes to stderr and is taken before the timed call, so it adds nothing to the seconds
// reported. It is given the same params because its text names the same parameters; EXPLAIN QUERY
// PLAN describes the statement without running it.
Statement ChartStatements::run(const std::string& sql, const velt::db::Params& params) const {
    // VELT_BENCH_PLAN set: each statement's plan first, so that a nested
    // loop over two intermediate tables shows (a SCAN under a SCAN of a
    // materialized table, no index searched).
    if (std::getenv("VELT_BENCH_PLAN")) {
        std::fprintf(stderr, "--- %s\n", sql.c_str());
        for (const std::string& line : queryLines(m_conn, "EXPLAIN QUERY PLAN " + sql, params))
            std::fprintf(stderr, "    %s\n", line.c_str());
    }
    return timedQueryLines(m_conn, sql, params);
}

// Simple names need no lookup, so nothing is stored for them. Otherwise each kind gets a temp
// table from real name to representative name. Temp tables belong to the connection, not to this
// object: a second object on the same connection empties and refills them for its own root, and
// the first would then read those rows.
ChartStatements::ChartStatements(velt::db::Connection& conn, std::int32_t root, std::int32_t subject,
                                 bool simpleNames)
    : m_conn(conn), m_root(root), m_subject(subject), m_simple(simpleNames) {
    if (m_simple) return;
    for (Names kind : {Names::Applicants, Names::Inventors}) {
        const std::string table = representativeTable(kind);
        // The NOCASE primary key lets the name joins find a representative by key whatever the
        // case. It also means the insert below fails if the unified names give one real name
        // twice, even in different case.
        m_conn.execute("CREATE TEMP TABLE IF NOT EXISTS " + table +
                       " (real TEXT COLLATE NOCASE PRIMARY KEY, name TEXT) WITHOUT ROWID");
        // IF NOT EXISTS may have kept a table filled earlier on this connection, whose rows would
        // clash with the new ones or mix with them.
        m_conn.execute("DELETE FROM " + table);
        m_conn.execute("INSERT INTO " + table + " (real, name) WITH RECURSIVE " + unifiedNamesCte(pairTable(kind)) +
                           " SELECT real, name FROM unified",
                       {m_root});
    }
}

std::string ChartStatements::representativeTable(Names kind) {
    return kind == Names::Applicants ? "temp.bench_applicant_names" : "temp.bench_inventor_names";
}

// Used wherever names are grouped or compared with chosen ones, so that both steps agree on what
// one name is: exact text for simple names, text regardless of case for unified ones.
std::string ChartStatements::nameKey(const std::string& expr) const {
    return m_simple ? expr : expr + " COLLATE NOCASE";
}

// Returns the opening WITH clause, so it must start the statement and callers add their own CTEs
// after a comma. `named` has one row for each non-blank name entry of a patent, not for each
// distinct name: two entries with the same representative give two rows, and both count.
std::string ChartStatements::unifiedNames(Names kind) const {
    const std::string from = "FROM ApplMain a, json_each(" + jsonListOf(std::string("a.") + listColumn(kind)) +
                             ") j WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND trim(j.value, ' ') <> ''";
    if (m_simple) return "WITH named(appl_num, yr, name) AS (SELECT a.appl_num, substr(a.appl_date, 1, 4), trim(j.value, ' ') " + from + ") ";
    // u.real stands on the left of the comparison on purpose: SQLite takes the collation of the
    // left column, here NOCASE, while n.name on the left would compare exactly. A name without a
    // representative keeps its own spelling through coalesce.
    return "WITH names(appl_num, yr, name) AS (SELECT a.appl_num, substr(a.appl_date, 1, 4), trim(j.value, ' ') " +
           from +
           "), named(appl_num, yr, name) AS (SELECT n.appl_num, n.yr, coalesce(u.name, n.name) FROM names n "
           "LEFT JOIN " +
           representativeTable(kind) + " u ON u.real = n.name) ";
}

// ---- The lists, from one read of the subject's filtered rows.

std::string ChartStatements::subjectRows() {
    // Only the columns listed here can be used by a list that runs shared; a new list that needs
    // another column has to add it. MATERIALIZED makes SQLite compute the rows once and keep them
    // for all the lists of the statement.
    return std::string("subj AS MATERIALIZED (SELECT appl_num, appl_date, appl_country, priority_nums, inventors, "
                       "assignees, ipc FROM ApplMain a") +
           kFiltered + ")";
}

// " FROM <rows> a<joins> WHERE ...": the subject's filtered patents as `a`,
// read from ApplMain, or from subj when several lists share one read.
std::string ChartStatements::rowsOf(bool shared, const std::string& joins) {
    // subj is already filtered, so it needs no condition, but "WHERE 1" is still written so that
    // callers can append " AND ..." in either case.
    return (shared ? " FROM subj a" : " FROM ApplMain a") + joins + (shared ? " WHERE 1" : kFiltered);
}

// The joins giving each patent's names of the kind as `j` (its row) and
// the name unified (nameOf): a patent without one gives a single row whose
// name is NULL.
std::string ChartStatements::nameJoins(Names kind) const {
    // The test for blanks sits in the ON clause. In WHERE it would be NULL for a patent without
    // names and drop that patent, and the "UnKnown" group would be empty.
    std::string joins = " LEFT JOIN json_each(" + jsonListOf(std::string("a.") + listColumn(kind)) +
                        ") j ON trim(j.value, ' ') <> ''";
    if (!m_simple) joins += " LEFT JOIN " + representativeTable(kind) + " u ON u.real = trim(j.value, ' ')";
    return joins;
}

// Goes with the aliases j and u that nameJoins sets up. For a patent without names both arguments
// are NULL, so the result stays NULL and is not turned into an empty name.
std::string ChartStatements::nameOf() const {
    return m_simple ? "trim(j.value, ' ')" : "coalesce(u.name, trim(j.value, ' '))";
}

// A list's "UnKnown" line comes from its NULL group, "[0]UnKnown" when there
// is none: the dialogs always show it.
ChartStatements::Part ChartStatements::namePart(Names kind, bool unknown, const char* range, bool shared) const {
    // The CTE's name carries the kind and whether there is a year range, so lists of both kinds
    // can stand in one statement without a clash.
    const std::string groups = std::string(range ? "ranged_" : "groups_") + listColumn(kind);
    const std::string yr = range ? std::string(" AND substr(a.appl_date, 1, 4) ") + range : std::string();
    std::vector<std::string> ctes{groups + " AS MATERIALIZED (SELECT " + nameOf() + " AS name, count(*) AS n" +
                                  rowsOf(shared, nameJoins(kind)) + yr + " GROUP BY " + nameKey(nameOf()) + ")"};
    // The count is of name rows, so a patent listing two names with one representative adds two.
    // The NULL group is left out here because joining text to NULL would make the whole line NULL.
    // In the branch below, max() without GROUP BY gives one row even when no NULL group exists,
    // and the position 1e18 puts that row after every numbered one.
    std::string select = "SELECT '[' || n || ']' || name AS line, row_number() OVER (ORDER BY n DESC, name COLLATE "
                         "NOCASE) AS pos FROM " +
                         groups + " WHERE name IS NOT NULL";
    if (unknown)
        select += " UNION ALL SELECT '[' || coalesce(max(n), 0) || ']UnKnown', 1e18 FROM " + groups +
                  " WHERE name IS NULL";
    return {ctes, select};
}

// Application countries count a patent once, priorities once for each non-blank priority number,
// by its first two characters: "US123" counts for "US". The inner join to Country drops codes it
// does not hold, as well as the NULL group. Only the application grouping can have a NULL group;
// priorities skip patents without a number, so their "UnKnown" line is always 0.
ChartStatements::Part ChartStatements::countryPart(Countries kind, bool nameFirst, bool unknown, const char* range,
                                                   bool shared) const {
    const std::string shown = nameFirst ? "c.country_name || '(' || c.country_code || ')'"
                                        : "c.country_code || '(' || c.country_name || ')'";
    // The patents grouped by their countries' codes, Country joined to the
    // groups.
    const std::string yr = range ? std::string(" AND substr(a.appl_date, 1, 4) ") + range : std::string();
    const std::string groups = kind == Countries::Application ? "countries" : "priorities";
    const std::string cte =
        kind == Countries::Application
            ? groups + " AS MATERIALIZED (SELECT a.appl_country AS code, count(*) AS n" + rowsOf(shared, "") + yr +
                  " GROUP BY a.appl_country)"
            : groups + " AS MATERIALIZED (SELECT substr(trim(j.value, ' '), 1, 2) AS code, count(*) AS n" +
                  rowsOf(shared, ", json_each(" + jsonListOf("a.priority_nums") + ") j") +
                  " AND trim(j.value, ' ') <> ''" + yr + " GROUP BY 1)";
    std::string select = "SELECT '[' || g.n || ']' || " + shown +
                         " AS line, row_number() OVER (ORDER BY g.n DESC, c.country_name, c.country_code) AS pos "
                         "FROM " +
                         groups + " g JOIN Country c ON c.country_code = g.code";
    if (unknown)
        select += " UNION ALL SELECT '[' || coalesce(max(n), 0) || ']UnKnown', 1e18 FROM " + groups +
                  " WHERE code IS NULL";
    return {{cte}, select};
}

ChartStatements::Part ChartStatements::listPart(const List& list, bool shared) const {
    switch (list.kind) {
        case List::Names:
            return namePart(list.names, list.unknown, nullptr, shared);
        case List::Ipc: {
            const std::string cte = "codes_" + std::to_string(list.length);
            // The cut length is part of the CTE's name, so lists of different lengths can share a
            // statement. DISTINCT comes before the counting: a patent with "A01B 1/00" and "A01B
            // 3/00" adds one to "A01B" at length 4.
            return {{cte + "(appl_num, code) AS (SELECT DISTINCT a.appl_num, substr(trim(j.value, ' '), 1, " +
                     std::to_string(list.length) + ") COLLATE NOCASE" +
                     rowsOf(shared, ", json_each(" + jsonListOf("a.ipc") + ") j") + " AND trim(j.value, ' ') <> '')"},
                    "SELECT '[' || count(*) || ']' || code AS line, row_number() OVER (ORDER BY count(*) DESC, code) "
                    "AS pos FROM " +
                        cte + " GROUP BY code"};
        }
        case List::Countries:
            return countryPart(Countries::Application, list.nameFirst, list.unknown, nullptr, shared);
        case List::Years:
            break;
    }
    // Years need no CTE and are placed by year, not by count as the other lists are.
    return {{},
            "SELECT '[' || count(*) || ']' || substr(a.appl_date, 1, 4) AS line, row_number() OVER (ORDER BY "
            "substr(a.appl_date, 1, 4)) AS pos" +
                rowsOf(shared, "") + " GROUP BY substr(a.appl_date, 1, 4)"};
}

// Each part is wrapped as a subquery because its select may itself be a UNION ALL. The part's
// index and the line's position then order the whole: all lines of part 0, followed by those of
// part 1.
Statement ChartStatements::runParts(const std::vector<Part>& parts, const velt::db::Params& params,
                                    bool shared) const {
    std::vector<std::string> ctes;
    if (shared) ctes.push_back(subjectRows());
    std::string body;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The same CTE text may come from several parts and is written once. The comparison is on
        // the full text, so two parts that use one CTE name must also produce identical text for
        // it; otherwise the statement would define the name twice.
        for (const std::string& cte : parts[i].ctes)
            if (std::find(ctes.begin(), ctes.end(), cte) == ctes.end()) ctes.push_back(cte);
        body += (i ? " UNION ALL " : "") + std::string("SELECT ") + std::to_string(i) + " AS part, line, pos FROM (" +
                parts[i].select + ")";
    }
    std::string sql;
    // Without CTEs, as for a single year list, no WITH is written and the statement starts at
    // SELECT.
    for (std::size_t i = 0; i < ctes.size(); ++i) sql += (i ? ", " : "WITH ") + ctes[i];
    return run(sql + " SELECT line FROM (" + body + ") ORDER BY part, pos", params);
}

// The shared read pays off only when several lists use it; a single list reads ApplMain directly.
Statement ChartStatements::lists(const std::vector<List>& parts) const {
    const bool shared = parts.size() > 1;
    std::vector<Part> out;
    for (const List& list : parts) out.push_back(listPart(list, shared));
    return runParts(out, {m_root, m_subject}, shared);
}

Statement ChartStatements::ranking(Names kind) const {
    return runParts({namePart(kind, true, nullptr, false)}, {m_root, m_subject}, false);
}

Statement ChartStatements::nameList(Names kind) const {
    return lists({nameListOf(kind)});
}

// The years are bound as text because substr() yields text. SQLite sorts any number before any
// text, so integer bounds would never match: '2001' would lie above 2005. Text order equals year
// order as long as the years have four digits.
Statement ChartStatements::byYearList(Names kind, int first, int last) const {
    return runParts({namePart(kind, false, "BETWEEN ?3 AND ?4", false)},
                    {m_root, m_subject, std::to_string(first), std::to_string(last)}, false);
}

Statement ChartStatements::ipcList(int length) const {
    return lists({ipcListOf(length)});
}

Statement ChartStatements::yearList() const {
    return lists({yearListOf()});
}

// A `last` of 0 or less means all years. The bounds are bound only when the text names ?3 and ?4,
// so the values always fit the parameters in the statement.
Statement ChartStatements::countryList(Countries kind, bool nameFirst, bool unknown, int first, int last) const {
    velt::db::Params params{m_root, m_subject};
    if (last > 0) params.insert(params.end(), {std::to_string(first), std::to_string(last)});
    return runParts({countryPart(kind, nameFirst, unknown, last > 0 ? "BETWEEN ?3 AND ?4" : nullptr, false)}, params,
                    false);
}

Statement ChartStatements::codeAndApplicantLists(int length) const {
    return lists({ipcListOf(length), nameListOf(Names::Applicants)});
}

// count(j.value) skips NULL, so a patent without names has 0, one with a single name has 1, and
// both get a NULL name. Named lines count name rows, while the "UnKnown" line counts distinct
// patents: three patents with one name and two with none give "[5]UnKnown".
Statement ChartStatements::coNameList(Names kind) const {
    // Each name row with the number of name rows its patent has; the rows
    // of patents with fewer than two fall into the NULL group, whose
    // patents are the "UnKnown" line.
    return runParts({{{"shared AS MATERIALIZED (SELECT name, count(*) AS n, count(DISTINCT appl_num) AS patents FROM "
                       "(SELECT a.appl_num, CASE WHEN count(j.value) OVER (PARTITION BY a.appl_num) > 1 THEN " +
                       nameOf() + " END AS name" + rowsOf(false, nameJoins(kind)) + ") GROUP BY " + nameKey("name") +
                       ")"},
                      "SELECT '[' || n || ']' || name AS line, row_number() OVER (ORDER BY n DESC, name COLLATE "
                      "NOCASE) AS pos FROM shared WHERE name IS NOT NULL UNION ALL SELECT '[' || "
                      "coalesce(max(patents), 0) || ']UnKnown', 1e18 FROM shared WHERE name IS NULL"}},
                    {m_root, m_subject}, false);
}

Statement ChartStatements::yearBoxes() const {
    return run("SELECT DISTINCT substr(appl_date, 1, 4) FROM ApplMain WHERE subject_id = ?2 AND filter_flag = 1 "
               "AND appl_date IS NOT NULL ORDER BY 1",
               {m_root, m_subject});
}

// NULL joined to text gives NULL, so without coalesce a patent lacking a registration number would
// lose its whole line; with it the line ends in "()".
Statement ChartStatements::citationList() const {
    return run("SELECT appl_num || '(' || coalesce(reg_num, '') || ')' FROM ApplMain WHERE subject_id = ?2 AND "
               "filter_flag = 1 ORDER BY appl_num",
               {m_root, m_subject});
}

// Copies the chosen columns into a real table, times only that copy, and then reads the table back
// as digests. The column names become part of the SQL text, since names cannot be bound, so they
// must be valid ApplMain columns and at least one is needed.
Statement ChartStatements::fieldListCopy(const std::vector<std::string>& columns,
                                         const std::vector<std::string>& kindNames) const {
    static const char* const kCodes[] = {"11", "12", "21", "22", "31", "32"};
    velt::db::Params params;
    std::string list;
    for (const std::string& column : columns) {
        list += list.empty() ? "" : ", ";
        if (column != "patent_class") {
            list += column;
            continue;
        }
        list += "CASE patent_class";
        // Codes and names are paired by index, and the shorter list ends the loop. With four
        // names, 31 and 32 get no WHEN and come out as the plain code through ELSE.
        for (std::size_t i = 0; i < std::size(kCodes) && i < kindNames.size(); ++i) {
            list += std::string(" WHEN '") + kCodes[i] + "' THEN ?";
            params.emplace_back(kindNames[i]);
        }
        list += " ELSE patent_class END AS patent_class";
    }
    // These placeholders are unnumbered and take the values in text order. The WHEN names stand in
    // the select list before the WHERE, so the subject has to be added last.
    params.emplace_back(m_subject);
    // A copy left behind by a run that stopped early would make CREATE TABLE fail. The drop comes
    // before the clock starts, so it is not part of the measured time.
    m_conn.execute("DROP TABLE IF EXISTS main.bench_field_list");
    const auto start = Clock::now();
    m_conn.execute("CREATE TABLE main.bench_field_list AS SELECT " + list +
                       " FROM ApplMain WHERE subject_id = ? AND filter_flag = 1",
                   params);
    Statement out;
    out.seconds = secondsSince(start);
    out.lines = fieldRows(m_conn, "main.bench_field_list", columns);
    m_conn.execute("DROP TABLE main.bench_field_list");
    settleLog(m_conn);
    return out;
}

// Gives one short digest per row, in the order the rows are read, so that large results can be
// compared without keeping their text. std::hash promises equal results only within one run of the
// program, so digests may be compared inside a run but not stored for a later one.
std::vector<std::string> ChartStatements::fieldRows(velt::db::Connection& conn, const std::string& from,
                                                    const std::vector<std::string>& columns,
                                                    const velt::db::Params& params) {
    std::string list;
    for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + column;
    std::vector<std::string> out;
    velt::db::Recordset rs(conn, "SELECT " + list + " FROM " + from, params, velt::db::CursorType::ForwardOnly);
    std::string row;
    for (; !rs.eof(); rs.moveNext()) {
        row.clear();
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const velt::db::Variant value = rs.field(i);
            // The mark before each field keeps "ab","c" apart from "a","bc", and the second mark
            // keeps NULL apart from empty text. The fields "ab" and NULL give five bytes: mark, a,
            // b, mark, NULL mark.
            row += '\x01';
            if (value.isNull())
                row += '\x02';
            else
                row += value.toString();
        }
        // Sixteen hex digits, a colon, up to twenty digits of a 64-bit size and the closing zero
        // take 38 characters.
        char digest[40];
        std::snprintf(digest, sizeof digest, "%016zx:%zu", std::hash<std::string>{}(row), row.size());
        out.emplace_back(digest);
    }
    return out;
}

// ---- The charts.

ChartStatements::Source ChartStatements::source(const Family& f, const std::string& p, bool unknownCountry) const {
    using F = Family;
    // `from` goes directly after "FROM ApplMain a" and `where` after the subject's filter, which
    // is why each begins with a blank or a comma, or with " AND ". The prefix p goes before each
    // alias, so two sources can stand in one statement as long as their prefixes differ.
    Source s;
    const std::string value = "trim(" + p + "j.value, ' ')";
    switch (f.kind) {
        case F::Names:
            s.from = ", json_each(" + jsonListOf(std::string("a.") + listColumn(f.names)) + ") " + p + "j";
            if (!m_simple)
                s.from += " LEFT JOIN " + representativeTable(f.names) + " " + p + "u ON " + p + "u.real = " + value;
            s.where = " AND " + value + " <> ''";
            s.item = m_simple ? value : "coalesce(" + p + "u.name, " + value + ")";
            // The key is the entry's position in the JSON list. It tells apart two entries of one
            // patent that end up with the same item when a caller makes its rows distinct.
            s.rowKey = p + "j.key";
            s.nocase = !m_simple;
            break;
        case F::Ipc:
            s.from = ", json_each(" + jsonListOf("a.ipc") + ") " + p + "j";
            s.where = " AND " + value + " <> ''";
            s.item = "substr(" + value + ", 1, " + std::to_string(f.length) + ")";
            // Without a key, equal codes of one patent fall together once the rows are made
            // distinct; with it each symbol stays a row of its own.
            s.rowKey = f.perSymbol ? p + "j.key" : std::string();
            s.nocase = true;
            break;
        case F::Country:
            if (f.countries == Countries::Application) {
                // With unknownCountry the LEFT JOIN keeps patents that have no country, and the
                // CASE below names them 'UnKnown'. It tests appl_country itself, so a code that
                // Country does not hold gives a NULL item and not 'UnKnown'.
                s.from = std::string(unknownCountry ? " LEFT" : "") + " JOIN Country " + p + "c ON " + p +
                         "c.country_code = a.appl_country";
                s.item = p + "c.country_name || '(' || " + p + "c.country_code || ')'";
                if (unknownCountry) s.item = "CASE WHEN a.appl_country IS NULL THEN 'UnKnown' ELSE " + s.item + " END";
            } else {
                s.from = ", json_each(" + jsonListOf("a.priority_nums") + ") " + p + "j JOIN Country " + p + "c ON " +
                         p + "c.country_code = substr(" + value + ", 1, 2)";
                s.where = " AND " + value + " <> ''";
                s.item = p + "c.country_name || '(' || " + p + "c.country_code || ')'";
                s.rowKey = p + "j.key";
            }
            break;
        case F::Year:
            s.item = "substr(a.appl_date, 1, 4)";
            break;
    }
    return s;
}

// Items outside the chosen ones become NULL and drop out, or all become the `others` label when
// one is given. That label is bound after the chosen items, so its number is the size of params at
// that moment, and the same number is used again for its own line at the end. Duplicates are
// removed before labelling, so a patent with two different codes that were not chosen adds two to
// `others`.
Statement ChartStatements::itemCounts(const Family& family, const std::vector<std::string>& chosen,
                                      const std::string& others) const {
    velt::db::Params params{m_root, m_subject};
    const Source s = source(family, "i", true);
    const std::string collate = s.nocase ? " COLLATE NOCASE" : "";
    const std::string picked = chosenValues("chosen", chosen, params);
    std::string label = "CASE WHEN item" + collate + " IN (SELECT item FROM chosen) THEN item END";
    if (!others.empty()) {
        params.emplace_back(others);
        label = "CASE WHEN item" + collate + " IN (SELECT item FROM chosen) THEN item ELSE ?" +
                std::to_string(params.size()) + " END";
    }
    // An IPC code counts each patent once (its rows deduplicated first).
    const bool perPatent = family.kind == Family::Ipc && !family.perSymbol;
    // Every chosen item gets its line, 0 when no patent has it (the
    // patents without an application country, say).
    std::string sql = "WITH " + picked + ", counts AS MATERIALIZED (SELECT k, count(*) AS n FROM (SELECT " + label +
                      " AS k FROM (SELECT " + (perPatent ? "DISTINCT a.appl_num, " : "") + s.item +
                      " AS item FROM ApplMain a" + s.from + kFiltered + s.where + ")) WHERE k IS NOT NULL GROUP BY k" +
                      collate + ") SELECT coalesce(n.k, c.item) || ' | ' || coalesce(n.n, 0) FROM chosen c LEFT JOIN "
                      "counts n ON n.k" +
                      collate + " = c.item";
    if (!others.empty())
        sql += " UNION ALL SELECT ?" + std::to_string(params.size()) + " || ' | ' || coalesce(max(n), 0) FROM counts "
               "WHERE k = ?" + std::to_string(params.size());
    return run(sql + " ORDER BY 1", params);
}

// Each cell counts the pairs of a row item and a column item found on one patent. With sameFamily
// both sides read the same list, so a pair appears in both directions and an item is never paired
// with itself.
Statement ChartStatements::pairCells(const Family& rows, const std::vector<std::string>& rowItems,
                                     const Family& columns, const std::vector<std::string>& columnItems,
                                     bool sameFamily) const {
    velt::db::Params params{m_root, m_subject};
    const Source r = source(rows, "r");
    const Source c = source(columns, "c");
    const std::string rc = r.nocase ? " COLLATE NOCASE" : "";
    const std::string cc = c.nocase ? " COLLATE NOCASE" : "";
    // A side counted each patent once per item (the row names of a
    // co-name matrix, IPC codes not per symbol) drops its row keys, and
    // the pairs are made distinct first.
    const bool rowOnce = sameFamily || (rows.kind == Family::Ipc && !rows.perSymbol);
    const bool columnOnce = columns.kind == Family::Ipc && !columns.perSymbol;
    const bool distinct = rowOnce || columnOnce;
    std::string keys;
    if (distinct) {
        // The patent's number keeps equal pairs of different patents apart; the keys kept are
        // those of the sides counted per entry. Take a co-name matrix and a patent whose entries 0
        // and 1 unify to A and whose entry 2 is B. Cell A, B gets 1, since both rows share column
        // key 2, while B, A gets 2, from column keys 0 and 1.
        keys = "a.appl_num, ";
        if (!rowOnce && !r.rowKey.empty()) keys += r.rowKey + ", ";
        if (!columnOnce && !c.rowKey.empty()) keys += c.rowKey + ", ";
    }
    // Both calls add to params inside one expression, and C++ does not fix which runs first. It
    // works either way because each text carries the numbers of its own values; unnumbered
    // placeholders would break here.
    std::string sql = "WITH " + chosenValues("r_chosen", rowItems, params) + ", " +
                      chosenValues("c_chosen", columnItems, params) + ", pairs AS (SELECT " +
                      (distinct ? "DISTINCT " : "") + keys + r.item + " AS r, " + c.item + " AS c FROM ApplMain a" +
                      r.from + c.from + kFiltered + r.where + c.where + " AND " + r.item + rc +
                      " IN (SELECT item FROM r_chosen) AND " + c.item + cc + " IN (SELECT item FROM c_chosen)" +
                      (sameFamily ? " AND " + r.item + rc + " <> " + c.item : std::string()) +
                      ") SELECT r || ' | ' || c || ' | ' || count(*) FROM pairs GROUP BY r" + rc + ", c" + cc +
                      " ORDER BY 1";
    return run(sql, params);
}

// Counts name rows, and unlike itemCounts gives no line for a chosen name that has none.
Statement ChartStatements::rankingCounts(Names kind, const std::vector<std::string>& names) const {
    velt::db::Params params{m_root, m_subject};
    const std::string chosen = chosenValues("chosen", names, params);
    return run(unifiedNames(kind) + ", " + chosen + " SELECT name || ' | ' || count(*) FROM named WHERE " +
                   nameKey("name") + " IN (SELECT item FROM chosen) GROUP BY " + nameKey("name") + " ORDER BY 1",
               params);
}

// One line per pair of inventor and applicant on the same patent, with the first and last year and
// the number of pairs. Patents of 1998, 2001 and 2003 for one pair give "1998~2003" and 3. A
// patent without an applicant adds nothing, because both sources are inner joins.
Statement ChartStatements::movementRows(const std::vector<std::string>& inventors) const {
    velt::db::Params params{m_root, m_subject};
    const std::string chosen = chosenValues("chosen", inventors, params);
    const Source i = source(names(Names::Inventors), "i");
    const Source p = source(names(Names::Applicants), "p");
    return run("WITH " + chosen + " SELECT " + i.item + " || ' | ' || " + p.item +
                   " || ' | ' || min(substr(a.appl_date, 1, 4)) || '~' || max(substr(a.appl_date, 1, 4)) || ' | ' "
                   "|| count(*) FROM ApplMain a" +
                   i.from + p.from + kFiltered + i.where + p.where + " AND " + nameKey(i.item) +
                   " IN (SELECT item FROM chosen) GROUP BY " + nameKey(i.item) + ", " + nameKey(p.item) +
                   " ORDER BY 1",
               params);
}

Statement ChartStatements::byYearCells(Names kind, const std::vector<std::string>& names, int first,
                                       int last) const {
    // The years must be in params before the names are added: the text below has ?3 and ?4 fixed,
    // so the names start at ?5.
    velt::db::Params params{m_root, m_subject, std::to_string(first), std::to_string(last)};
    const std::string chosen = chosenValues("chosen", names, params);
    return run(unifiedNames(kind) + ", " + chosen + " SELECT name || ' | ' || yr || ' | ' || count(*) FROM named WHERE " +
                   nameKey("name") + " IN (SELECT item FROM chosen) AND yr BETWEEN ?3 AND ?4 GROUP BY " +
                   nameKey("name") + ", yr ORDER BY 1",
               params);
}

// The range is applied before each name's first year is taken, so a name counts as new in its
// first year inside the range. With a range from 2000, a name with patents in 1995 and 2003 is new
// in 2003. The years shown come from the name rows.
Statement ChartStatements::newcomers(Names kind, int first, int last) const {
    // Every year of the filtered patents within first..last gets its line,
    // 0 when no name is new in it.
    return run(unifiedNames(kind) +
                   ", firsts AS (SELECT min(yr) AS yr FROM named WHERE yr BETWEEN ?3 AND ?4 GROUP BY " +
                   nameKey("name") +
                   "), counts AS (SELECT yr, count(*) AS n FROM firsts GROUP BY yr) SELECT y.yr || ' | ' || "
                   "coalesce(c.n, 0) FROM (SELECT DISTINCT yr FROM named WHERE yr BETWEEN ?3 AND ?4) y LEFT JOIN "
                   "counts c ON c.yr = y.yr ORDER BY y.yr",
               {m_root, m_subject, std::to_string(first), std::to_string(last)});
}

Statement ChartStatements::coOccurrenceCells(int length, const std::vector<std::string>& codes) const {
    velt::db::Params params{m_root, m_subject};
    const std::string chosen = chosenValues("chosen", codes, params);
    // The collation is part of both expressions, so choosing, grouping and the test for different
    // codes all ignore case.
    const std::string x = "substr(trim(xj.value, ' '), 1, " + std::to_string(length) + ") COLLATE NOCASE";
    const std::string y = "substr(trim(yj.value, ' '), 1, " + std::to_string(length) + ") COLLATE NOCASE";
    // Two different codes on one patent: the patents carrying both.
    return run("WITH " + chosen + " SELECT " + x + " || ' | ' || " + y +
                   " || ' | ' || count(DISTINCT a.appl_num) FROM ApplMain a, json_each(" + jsonListOf("a.ipc") +
                   ") xj, json_each(" + jsonListOf("a.ipc") + ") yj" + kFiltered +
                   " AND trim(xj.value, ' ') <> '' AND trim(yj.value, ' ') <> '' AND " + x +
                   " IN (SELECT item FROM chosen) AND " + y + " IN (SELECT item FROM chosen) AND " + x + " <> " + y +
                   " GROUP BY " + x + ", " + y + " ORDER BY 1",
               params);
}

// The codes CTE is already distinct for each patent, so a patent gives at most one line for a
// code. The chosen years are compared as text, like the cut application dates.
Statement ChartStatements::codeYearRows(int length, const std::vector<std::string>& codes,
                                        const std::vector<std::string>& years) const {
    velt::db::Params params{m_root, m_subject};
    const std::string chosenCodes = chosenValues("chosen", codes, params);
    const std::string chosenYears = chosenValues("years", years, params);
    return run("WITH " + ipcCodes(length) + ", " + chosenCodes + ", " + chosenYears +
                   " SELECT c.code || ' | ' || c.yr || ' | ' || c.appl_num FROM codes c WHERE c.code IN "
                   "(SELECT item FROM chosen) AND c.yr IN (SELECT item FROM years) ORDER BY 1",
               params);
}

Statement ChartStatements::codeApplicantRows(int length, const std::vector<std::string>& codes,
                                             const std::vector<std::string>& applicants) const {
    velt::db::Params params{m_root, m_subject};
    const std::string chosenCodes = chosenValues("chosen", codes, params);
    const std::string chosenNames = chosenValues("people", applicants, params);
    const Source c = source(ipc(length), "c");
    const Source n = source(names(Names::Applicants), "n");
    // DISTINCT is needed because one patent can reach the same line twice: through two symbols cut
    // to one code, or through two names with one representative.
    return run("WITH " + chosenCodes + ", " + chosenNames + " SELECT DISTINCT " + c.item + " || ' | ' || " + n.item +
                   " || ' | ' || a.appl_num FROM ApplMain a" + c.from + n.from + kFiltered + c.where + n.where +
                   " AND " + c.item + " COLLATE NOCASE IN (SELECT item FROM chosen) AND " + nameKey(n.item) +
                   " IN (SELECT item FROM people) ORDER BY 1",
               params);
}

Statement ChartStatements::patentsPerYear() const {
    return run("SELECT substr(appl_date, 1, 4) || ' | ' || count(*) FROM ApplMain WHERE subject_id = ?2 AND "
               "filter_flag = 1 GROUP BY substr(appl_date, 1, 4) ORDER BY 1",
               {m_root, m_subject});
}

// Placeholders here are unnumbered, so values must be added in the order the text uses them: word
// patterns, subject, term codes. At least one term is needed, and at least one word in each, or
// the SQL has an empty list or empty brackets.
Statement ChartStatements::keywordFigures(const std::vector<Term>& terms) const {
    velt::db::Params params;
    std::string flags;
    std::string count = "0";
    for (std::size_t k = 0; k < terms.size(); ++k) {
        std::string any;
        for (const std::string& word : terms[k].words) {
            // A term matches when any one of its words occurs anywhere in the text. In LIKE, a %
            // or _ inside a word acts as a wildcard.
            any += (any.empty() ? "" : " OR ") + std::string("t LIKE ?");
            params.emplace_back("%" + word + "%");
        }
        flags += (k ? ", (" : "(") + any + ") AS m" + std::to_string(k + 1);
        count += " + m" + std::to_string(k + 1);
    }
    // Bands are fifths of the number of terms, compared by multiplying so that no division rounds.
    // With 10 terms, one match gives 5 < 10 and band 1; two give 10, not below 10 but below 20, so
    // band 2; eight give 40, not below 40, so band 5.
    const std::string n = std::to_string(terms.size());
    params.emplace_back(m_subject);
    // Each patent's flags once (materialized: a flattened query would match
    // the texts again wherever a flag is named), then its band.
    std::string sql = "WITH f AS MATERIALIZED (SELECT " + flags +
                      " FROM (SELECT CASE WHEN claim_scope IS NULL THEN abstract ELSE claim_scope END AS t FROM "
                      "ApplMain WHERE subject_id = ? AND filter_flag = 1)), c AS MATERIALIZED (SELECT *, " + count +
                      " AS n FROM f), g AS MATERIALIZED (SELECT *, CASE WHEN n * 5 < " + n +
                      " THEN 1 WHEN n * 5 < 2 * " + n + " THEN 2 WHEN n * 5 < 3 * " + n + " THEN 3 WHEN n * 5 < 4 * " +
                      n + " THEN 4 ELSE 5 END AS band FROM c) SELECT line FROM (";
    for (std::size_t k = 0; k < terms.size(); ++k) {
        sql += "SELECT " + std::to_string(k) + " AS k, ? || ' | ' || coalesce(sum(m" + std::to_string(k + 1) +
               "), 0) AS line FROM g UNION ALL ";
        params.emplace_back(terms[k].code);
    }
    // Adding 1000 sorts the five bands after the terms, whose k starts at 0; this holds up to a
    // thousand terms. The bands come from VALUES, so a band without patents still gets its line
    // with 0.
    sql += "SELECT 1000 + b.column1, 'band ' || b.column1 || ' | ' || (SELECT count(*) FROM g WHERE band = "
           "b.column1) FROM (VALUES (1), (2), (3), (4), (5)) b) ORDER BY k";
    return run(sql, params);
}

// The symbols are cut to three characters and grouped; the first of these is compared with the
// chosen sections. Nothing is made distinct, so a patent with two symbols in one class adds two to
// it.
Statement ChartStatements::sectionClasses(const std::vector<std::string>& sections) const {
    velt::db::Params params{m_root, m_subject};
    const std::string chosen = chosenValues("chosen", sections, params);
    const Source s = source(ipcSymbols(3), "s");
    const std::string item = s.item + " COLLATE NOCASE";
    return run("WITH " + chosen + " SELECT substr(" + item + ", 1, 1) || ' | ' || " + item +
                   " || ' | ' || count(*) FROM ApplMain a" + s.from + kFiltered + s.where + " AND substr(" + item +
                   ", 1, 1) IN (SELECT item FROM chosen) GROUP BY " + item + " ORDER BY 1",
               params);
}

// A patent may list two names with one representative, which would give the same line twice
// without DISTINCT.
Statement ChartStatements::applicantYearRows(const std::vector<std::string>& applicants,
                                             const std::vector<std::string>& years) const {
    velt::db::Params params{m_root, m_subject};
    const std::string chosenNames = chosenValues("people", applicants, params);
    const std::string chosenYears = chosenValues("years", years, params);
    return run(unifiedNames(Names::Applicants) + ", " + chosenNames + ", " + chosenYears +
                   " SELECT DISTINCT n.name || ' | ' || n.yr || ' | ' || n.appl_num FROM named n WHERE " +
                   nameKey("n.name") + " IN (SELECT item FROM people) AND n.yr IN (SELECT item FROM years) ORDER BY 1",
               params);
}

Statement ChartStatements::entryMapCells(EntryItems kind, int length, const std::vector<std::string>& codes,
                                         const std::vector<std::string>& heads, bool withItemsOnly) const {
    velt::db::Params params{m_root, m_subject};
    std::string sql;
    switch (kind) {
        case EntryItems::Country:
            sql = "WITH items(item, yr) AS (SELECT appl_country, substr(appl_date, 1, 4) FROM ApplMain WHERE "
                  "subject_id = ?2 AND filter_flag = 1)";
            break;
        case EntryItems::Applicants:
        case EntryItems::Inventors:
            // Patents without names come through as a NULL item, which the later IN test against
            // the chosen codes leaves out.
            sql = "WITH items(item, yr) AS (SELECT " + nameOf() + ", substr(a.appl_date, 1, 4)" +
                  rowsOf(false, nameJoins(kind == EntryItems::Applicants ? Names::Applicants : Names::Inventors)) +
                  ")";
            break;
        case EntryItems::Ipc:
            sql = "WITH items(item, yr) AS (SELECT substr(trim(j.value, ' '), 1, " + std::to_string(length) +
                  "), substr(a.appl_date, 1, 4) FROM ApplMain a, json_each(" + jsonListOf("a.ipc") +
                  ") j WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND trim(j.value, ' ') <> '')";
            break;
    }
    sql += ", chosen(pos, code, head) AS (VALUES ";
    for (std::size_t i = 0; i < codes.size(); ++i) {
        params.emplace_back(codes[i]);
        // The head replaces the code in the output only; matching still uses the code. When there
        // are fewer heads than codes, the remaining codes stand as their own heads. Two values are
        // added per row, hence the numbers size - 1 and size.
        params.emplace_back(i < heads.size() ? heads[i] : codes[i]);
        sql += (i ? ", (" : "(") + std::to_string(i) + ", ?" + std::to_string(params.size() - 1) + ", ?" +
               std::to_string(params.size()) + ")";
    }
    // The chosen items' first and last years from one grouping of the
    // rows, then joined to the chosen.
    sql += "), firsts AS MATERIALIZED (SELECT c.pos, c.head, g.first, g.last FROM chosen c " +
           std::string(withItemsOnly ? "JOIN" : "LEFT JOIN") +
           " (SELECT item, min(yr) AS first, max(yr) AS last FROM items WHERE item COLLATE NOCASE IN (SELECT code "
           "FROM chosen) GROUP BY item COLLATE NOCASE) g ON g.item = c.code COLLATE NOCASE), "
           "years(y) AS (SELECT CAST(min(first) AS INTEGER) FROM firsts WHERE first IS NOT NULL UNION ALL "
           "SELECT y + 1 FROM years WHERE y < (SELECT CAST(max(last) AS INTEGER) FROM firsts)) "
           "SELECT y || ' | ' || f.head || ' | ' || (CASE WHEN CAST(f.first AS INTEGER) = y THEN 1 ELSE 0 END) "
           "FROM years, firsts f ORDER BY 1";
    // The recursive years CTE counts from the earliest first year of the chosen items to their
    // latest last year, and each item gets 1 in its own first year and 0 elsewhere. Items starting
    // in 1999 and 2001, with 2003 as the last year, give five lines each. With withItemsOnly,
    // chosen items without patents get no lines; otherwise they get zeros. SQLite accepts the
    // recursion without the word RECURSIVE.
    return run(sql, params);
}

// Reads the subject's patents whatever their filter flag, unlike the chart statements above.
Statement ChartStatements::citationCells(const std::string& applNum, const std::string& regNum) const {
    // ?3 the patent's number, ?4 its second number. The subject's
    // citations are read once, for the patents citing it (listed by their
    // numbers); the patent's own citations and every number's registration
    // number and applicants are looked up by number.
    const std::string assignees =
        "(SELECT group_concat(trim(j.value, ' '), ',') FROM ApplMain m, json_each(" + jsonListOf("m.assignees") +
        ") j WHERE m.subject_id = ?2 AND m.appl_num = b.appl_num AND trim(j.value, ' ') <> '')";
    // Three blocks stand side by side: citing patents from column 0, the patent itself at 3, and
    // the ones it cites from 6. Each block fills three columns, with the number, the applicants
    // and an empty cell, so a row of the third block uses columns 6, 7 and 8. Rows count from 0 in
    // each block. The state is 1 for citing patents, 0 for the patent itself, and for cited ones 1
    // only if the subject holds them. A patent that cites both numbers is listed twice.
    const std::string sql =
        "WITH blocks(first_col, row, appl_num, reg_num, state) AS MATERIALIZED ("
        "SELECT 0, row_number() OVER (ORDER BY m.appl_num, m.rowid, j.key) - 1, m.appl_num, m.reg_num, 1 "
        "FROM ApplMain m, "
        "json_each(" +
        jsonListOf("m.citations") +
        ") j WHERE m.subject_id = ?2 AND trim(j.value, ' ') IN (?3, ?4) "
        "UNION ALL SELECT 3, 0, ?3, ?4, 0 "
        "UNION ALL SELECT 6, row_number() OVER (ORDER BY m.rowid, j.key) - 1, trim(j.value, ' '), (SELECT p.reg_num "
        "FROM ApplMain p WHERE p.subject_id = ?2 AND p.appl_num = trim(j.value, ' ')), EXISTS (SELECT 1 FROM ApplMain "
        "q WHERE q.subject_id = ?2 AND q.appl_num = trim(j.value, ' ')) FROM ApplMain m, json_each(" +
        jsonListOf("m.citations") +
        ") j WHERE m.subject_id = ?2 AND m.appl_num = ?3 AND trim(j.value, ' ') <> '') "
        "SELECT b.row || ' | ' || b.first_col || ' | ' || trim(b.appl_num || '(' || coalesce(b.reg_num, '') || ')') "
        "|| ' | ' || b.state FROM blocks b UNION ALL "
        "SELECT b.row || ' | ' || (b.first_col + 1) || ' | ' || coalesce(" +
        assignees +
        ", '') || ' | ' || b.state FROM blocks b UNION ALL "
        "SELECT b.row || ' | ' || (b.first_col + 2) || ' | ' || '' || ' | ' || b.state FROM blocks b ORDER BY 1";
    // An empty number must not be bound as it is: blank entries in the citations trim to '' and
    // would then match it, listing their patents as citing this one.
    return run(sql, {m_root, m_subject, applNum.empty() ? std::string("UnKnown") : applNum,
                     regNum.empty() ? std::string("UnKnown") : regNum});
}

// Row 0 holds the column headings and column 0 the row headings. Cells are collected first and
// joined to their headings after the loop. Empty cells are kept, and a missing heading comes out
// as empty text. Sorting makes the result independent of the grid's layout.
std::vector<std::string> gridLines(velt::db::Connection& conn, const std::string& table) {
    std::map<long long, std::string> columnHeadings;
    std::map<long long, std::string> rowHeadings;
    std::vector<std::pair<std::pair<long long, long long>, std::string>> cells;
    velt::db::Recordset rs(conn, "SELECT row, col, val FROM " + table + " ORDER BY row, col");
    for (; !rs.eof(); rs.moveNext()) {
        const long long row = rs.field(0).toInt64();
        const long long col = rs.field(1).toInt64();
        const std::string val = rs.field(2).isNull() ? std::string() : rs.field(2).toString();
        if (row == 0)
            columnHeadings[col] = val;
        else if (col == 0)
            rowHeadings[row] = val;
        else
            cells.push_back({{row, col}, val});
    }
    std::vector<std::string> out;
    for (const auto& [at, val] : cells)
        out.push_back(rowHeadings[at.first] + " | " + columnHeadings[at.second] + " | " + val);
    std::sort(out.begin(), out.end());
    return out;
}

// Pairs each heading in row 0 with the value below it in row 1 by joining the table to itself on
// the column.
std::vector<std::string> rankingLines(velt::db::Connection& conn, const std::string& table) {
    std::vector<std::string> out = queryLines(conn, "SELECT h.val || ' | ' || v.val FROM " + table + " h, " + table +
                                                        " v WHERE h.row = 0 AND v.row = 1 AND v.col = h.col");
    std::sort(out.begin(), out.end());
    return out;
}

// Gives at most one line per row: the leading `headings` cells joined as the code, then the
// heading and value of the last non-empty cell after them. With two heading columns, the cells
// "A01", "B", "" and "P7", the last under "2001", give "A01B | 2001 | P7". Reading in row and
// column order is essential, since the headings of row 0 must be known first and must reach every
// column used later.
std::vector<std::string> patentListLines(velt::db::Connection& conn, const std::string& table, int headings) {
    velt::db::Recordset rs(conn, "SELECT row, col, val FROM " + table + " ORDER BY row, col");
    std::vector<std::string> columns;
    std::vector<std::string> out;
    long long current = -1;
    std::string code, column, number;
    const auto flush = [&] {
        // Skips the starting value -1 and the heading row 0, as well as rows in which no number
        // was found.
        if (current > 0 && !number.empty()) out.push_back(code + " | " + column + " | " + number);
    };
    for (; !rs.eof(); rs.moveNext()) {
        const long long row = rs.field(0).toInt64();
        const auto col = static_cast<std::size_t>(rs.field(1).toInt64());
        const std::string val = rs.field(2).isNull() ? std::string() : rs.field(2).toString();
        if (row != current) {
            flush();
            current = row;
            code.clear();
            number.clear();
        }
        if (row == 0) {
            if (columns.size() <= col) columns.resize(col + 1);
            columns[col] = val;
        } else if (col < static_cast<std::size_t>(headings)) {
            code += val;
        } else if (!val.empty()) {
            column = columns[col];
            number = val;
        }
    }
    // A row is written out only when the next one begins, so the last row needs this call.
    flush();
    std::sort(out.begin(), out.end());
    return out;
}

// Works like gridLines, but the first `headings` columns together form the row heading, joined
// without a separator in column order, and cells that are empty, "0" or "NULL" are left out. A
// grid that stores zeros and one that leaves them blank therefore give the same lines.
std::vector<std::string> matrixLines(velt::db::Connection& conn, const std::string& table, int headings) {
    std::map<long long, std::string> columnHeadings;
    std::map<long long, std::string> rowHeadings;
    std::vector<std::pair<std::pair<long long, long long>, std::string>> cells;
    velt::db::Recordset rs(conn, "SELECT row, col, val FROM " + table + " ORDER BY row, col");
    for (; !rs.eof(); rs.moveNext()) {
        const long long row = rs.field(0).toInt64();
        const long long col = rs.field(1).toInt64();
        const std::string val = rs.field(2).isNull() ? std::string() : rs.field(2).toString();
        if (row == 0)
            columnHeadings[col] = val;
        else if (col < headings)
            rowHeadings[row] += val;
        else
            cells.push_back({{row, col}, val});
    }
    std::vector<std::string> out;
    for (const auto& [at, val] : cells)
        if (!val.empty() && val != "0" && val != "NULL") out.push_back(rowHeadings[at.first] + " | " + columnHeadings[at.second] + " | " + val);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace velt::bench
