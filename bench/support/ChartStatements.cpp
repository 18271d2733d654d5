#include "bench/support/ChartStatements.h"

#include "platform/db/Recordset.h"

#include <algorithm>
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
    return "codes(appl_num, code, yr) AS (SELECT DISTINCT a.appl_num, substr(trim(j.value, ' '), 1, " +
           std::to_string(length) + ") COLLATE NOCASE, substr(a.appl_date, 1, 4) FROM ApplMain a, json_each(" +
           jsonListOf("a.ipc") + ") j WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND trim(j.value, ' ') <> '')";
}

}  // namespace

Statement ChartStatements::run(const std::string& sql, const velt::db::Params& params) const {
    return timedQueryLines(m_conn, sql, params);
}

ChartStatements::ChartStatements(velt::db::Connection& conn, std::int32_t root, std::int32_t subject)
    : m_conn(conn), m_root(root), m_subject(subject) {
    for (Names kind : {Names::Applicants, Names::Inventors}) {
        const std::string table = representativeTable(kind);
        m_conn.execute("CREATE TEMP TABLE IF NOT EXISTS " + table +
                       " (real TEXT COLLATE NOCASE PRIMARY KEY, name TEXT) WITHOUT ROWID");
        m_conn.execute("DELETE FROM " + table);
        m_conn.execute("INSERT INTO " + table + " (real, name) WITH RECURSIVE " + unifiedNamesCte(pairTable(kind)) +
                           " SELECT real, name FROM unified",
                       {m_root});
    }
}

std::string ChartStatements::representativeTable(Names kind) {
    return kind == Names::Applicants ? "temp.bench_applicant_names" : "temp.bench_inventor_names";
}

std::string ChartStatements::unifiedNames(Names kind) const {
    return "WITH names(appl_num, yr, name) AS (SELECT a.appl_num, substr(a.appl_date, 1, 4), trim(j.value, ' ') "
           "FROM ApplMain a, json_each(" +
           jsonListOf(std::string("a.") + listColumn(kind)) +
           ") j WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND trim(j.value, ' ') <> ''), "
           "named(appl_num, yr, name) AS (SELECT n.appl_num, n.yr, coalesce(u.name, n.name) FROM names n "
           "LEFT JOIN " +
           representativeTable(kind) + " u ON u.real = n.name) ";
}

Statement ChartStatements::ranking(Names kind) const {
    return run(unifiedNames(kind) +
                   "SELECT line FROM (SELECT 0 AS part, count(*) AS n, name, '[' || count(*) || ']' || name AS line "
                   "FROM named GROUP BY name COLLATE NOCASE UNION ALL SELECT 1, 0, '', '[' || count(*) || "
                   "']UnKnown' FROM ApplMain WHERE subject_id = ?2 AND filter_flag = 1 AND "
                   "trim(replace(coalesce(" +
                   std::string(listColumn(kind)) +
                   ", ''), '|', ''), ' ') = '') ORDER BY part, n DESC, name COLLATE NOCASE",
               {m_root, m_subject});
}

Statement ChartStatements::rankingCounts(Names kind, const std::vector<std::string>& names) const {
    velt::db::Params params{m_root, m_subject};
    const std::string chosen = chosenValues("chosen", names, params);
    return run(unifiedNames(kind) + ", " + chosen +
                   " SELECT name || ' | ' || count(*) FROM named WHERE name COLLATE NOCASE IN (SELECT item FROM "
                   "chosen) GROUP BY name COLLATE NOCASE ORDER BY 1",
               params);
}

Statement ChartStatements::movementRows(const std::vector<std::string>& inventors) const {
    const auto names = [](const char* column, const char* cte, const std::string& unified) {
        return std::string(cte) + "_raw(appl_num, yr, name) AS (SELECT a.appl_num, substr(a.appl_date, 1, 4), "
                                  "trim(j.value, ' ') FROM ApplMain a, json_each(" +
               jsonListOf(std::string("a.") + column) +
               ") j WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND trim(j.value, ' ') <> ''), " + cte +
               "(appl_num, yr, name) AS MATERIALIZED (SELECT n.appl_num, n.yr, coalesce(u.name, n.name) FROM " + cte +
               "_raw n LEFT JOIN " + unified + " u ON u.real = n.name)";
    };
    velt::db::Params params{m_root, m_subject};
    const std::string chosen = chosenValues("chosen", inventors, params);
    return run("WITH " + names("inventors", "inv", representativeTable(Names::Inventors)) + ", " +
                   names("assignees", "app", representativeTable(Names::Applicants)) + ", " + chosen +
                   ", picked AS MATERIALIZED (SELECT appl_num, yr, name FROM inv WHERE name COLLATE NOCASE IN (SELECT item FROM "
                   "chosen)) SELECT i.name || ' | ' || p.name || ' | ' || min(i.yr) || '~' || max(i.yr) || ' | ' || "
                   "count(*) FROM picked i, app p WHERE p.appl_num = i.appl_num GROUP BY i.name COLLATE NOCASE, "
                   "p.name COLLATE NOCASE ORDER BY 1",
               params);
}

Statement ChartStatements::byYearList(Names kind, int first, int last) const {
    return run(unifiedNames(kind) +
                   "SELECT '[' || count(*) || ']' || name FROM named WHERE yr BETWEEN ?3 AND ?4 "
                   "GROUP BY name COLLATE NOCASE ORDER BY count(*) DESC, name COLLATE NOCASE",
               {m_root, m_subject, std::to_string(first), std::to_string(last)});
}

Statement ChartStatements::byYearCells(Names kind, const std::vector<std::string>& names, int first,
                                       int last) const {
    velt::db::Params params{m_root, m_subject, std::to_string(first), std::to_string(last)};
    const std::string chosen = chosenValues("chosen", names, params);
    return run(unifiedNames(kind) + ", " + chosen +
                   " SELECT name || ' | ' || yr || ' | ' || count(*) FROM named WHERE name COLLATE NOCASE IN "
                   "(SELECT item FROM chosen) AND yr BETWEEN ?3 AND ?4 GROUP BY name COLLATE NOCASE, yr ORDER BY 1",
               params);
}

Statement ChartStatements::newcomers(Names kind, int first, int last) const {
    return run(unifiedNames(kind) +
                   "SELECT yr || ' | ' || count(*) FROM (SELECT min(yr) AS yr FROM named WHERE yr BETWEEN ?3 AND ?4 "
                   "GROUP BY name COLLATE NOCASE) GROUP BY yr ORDER BY yr",
               {m_root, m_subject, std::to_string(first), std::to_string(last)});
}

Statement ChartStatements::ipcList(int length) const {
    return run("WITH " + ipcCodes(length) +
                   " SELECT '[' || count(*) || ']' || code FROM codes GROUP BY code ORDER BY count(*) DESC, code",
               {m_root, m_subject});
}

Statement ChartStatements::coOccurrenceCells(int length, const std::vector<std::string>& codes) const {
    velt::db::Params params{m_root, m_subject};
    const std::string chosen = chosenValues("chosen", codes, params);
    return run("WITH " + ipcCodes(length) + ", " + chosen +
                   ", picked AS (SELECT appl_num, code FROM codes WHERE code IN (SELECT item FROM chosen)) "
                   "SELECT x.code || ' | ' || y.code || ' | ' || count(*) FROM picked x, picked y "
                   "WHERE x.appl_num = y.appl_num AND x.code <> y.code GROUP BY x.code, y.code ORDER BY 1",
               params);
}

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
    return run(unifiedNames(Names::Applicants) + ", " + ipcCodes(length) + ", " + chosenCodes + ", " + chosenNames +
                   ", picked AS MATERIALIZED (SELECT appl_num, name FROM named WHERE name COLLATE NOCASE IN (SELECT item FROM "
                   "people)) SELECT DISTINCT c.code || ' | ' || n.name || ' | ' || c.appl_num FROM codes c, picked n "
                   "WHERE n.appl_num = c.appl_num AND c.code IN (SELECT item FROM chosen) ORDER BY 1",
               params);
}

Statement ChartStatements::codeAndApplicantLists(int length) const {
    return run(unifiedNames(Names::Applicants) + ", " + ipcCodes(length) +
                   " SELECT line FROM (SELECT 0 AS part, count(*) AS n, code AS item, '[' || count(*) || ']' || code "
                   "AS line FROM codes GROUP BY code UNION ALL SELECT 1, count(*), name, '[' || count(*) || ']' || "
                   "name FROM named GROUP BY name COLLATE NOCASE) ORDER BY part, n DESC, item COLLATE NOCASE",
               {m_root, m_subject});
}

Statement ChartStatements::patentsPerYear() const {
    return run("SELECT substr(appl_date, 1, 4) || ' | ' || count(*) FROM ApplMain WHERE subject_id = ?2 AND "
               "filter_flag = 1 GROUP BY substr(appl_date, 1, 4) ORDER BY 1",
               {m_root, m_subject});
}

Statement ChartStatements::nameList(Names kind) const {
    return run(unifiedNames(kind) +
                   "SELECT '[' || count(*) || ']' || name FROM named GROUP BY name COLLATE NOCASE "
                   "ORDER BY count(*) DESC, name COLLATE NOCASE",
               {m_root, m_subject});
}

Statement ChartStatements::coNameList(Names kind) const {
    return run(unifiedNames(kind) +
                   ", shared AS MATERIALIZED (SELECT appl_num, name FROM named WHERE appl_num IN (SELECT appl_num "
                   "FROM named GROUP BY appl_num HAVING count(*) > 1)) "
                   "SELECT line FROM (SELECT 0 AS part, count(*) AS n, name, '[' || count(*) || ']' || name AS line "
                   "FROM shared GROUP BY name COLLATE NOCASE UNION ALL SELECT 1, 0, '', '[' || ((SELECT count(*) "
                   "FROM ApplMain WHERE subject_id = ?2 AND filter_flag = 1) - (SELECT count(DISTINCT appl_num) "
                   "FROM shared)) || ']UnKnown') ORDER BY part, n DESC, name COLLATE NOCASE",
               {m_root, m_subject});
}

namespace {

// rows(appl_num, code, name, yr): the filtered patents' countries of the
// kind found in Country.
std::string countryRows(ChartStatements::Countries kind) {
    if (kind == ChartStatements::Countries::Application)
        return "rows(appl_num, code, name, yr) AS (SELECT a.appl_num, c.country_code, c.country_name, "
               "substr(a.appl_date, 1, 4) FROM ApplMain a, Country c WHERE a.subject_id = ?2 AND a.filter_flag = 1 "
               "AND c.country_code = a.appl_country)";
    return "rows(appl_num, code, name, yr) AS (SELECT a.appl_num, c.country_code, c.country_name, "
           "substr(a.appl_date, 1, 4) FROM ApplMain a, json_each(" +
           jsonListOf("a.priority_nums") +
           ") j, Country c WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND trim(j.value, ' ') <> '' AND "
           "c.country_code = substr(trim(j.value, ' '), 1, 2))";
}

}  // namespace

Statement ChartStatements::countryList(Countries kind, bool nameFirst, bool unknown, int first, int last) const {
    const std::string shown = nameFirst ? "name || '(' || code || ')'" : "code || '(' || name || ')'";
    const std::string range = last > 0 ? " WHERE yr BETWEEN ?3 AND ?4" : "";
    std::string sql = "WITH " + countryRows(kind) +
                      " SELECT line FROM (SELECT 0 AS part, count(*) AS n, name, code, '[' || count(*) || ']' || " +
                      shown + " AS line FROM rows" + range + " GROUP BY code, name";
    if (unknown)
        sql += " UNION ALL SELECT 1, 0, '', '', '[' || count(*) || ']UnKnown' FROM ApplMain WHERE subject_id = ?2 "
               "AND filter_flag = 1 AND appl_country IS NULL";
    sql += ") ORDER BY part, n DESC, name, code";
    velt::db::Params params{m_root, m_subject};
    if (last > 0) params.insert(params.end(), {std::to_string(first), std::to_string(last)});
    return run(sql, params);
}

Statement ChartStatements::yearList() const {
    return run("SELECT '[' || count(*) || ']' || substr(appl_date, 1, 4) FROM ApplMain WHERE subject_id = ?2 AND "
               "filter_flag = 1 GROUP BY substr(appl_date, 1, 4) ORDER BY substr(appl_date, 1, 4)",
               {m_root, m_subject});
}

Statement ChartStatements::yearBoxes() const {
    return run("SELECT DISTINCT substr(appl_date, 1, 4) FROM ApplMain WHERE subject_id = ?2 AND filter_flag = 1 "
               "AND appl_date IS NOT NULL ORDER BY 1",
               {m_root, m_subject});
}

Statement ChartStatements::citationList() const {
    return run("SELECT appl_num || '(' || coalesce(reg_num, '') || ')' FROM ApplMain WHERE subject_id = ?2 AND "
               "filter_flag = 1 ORDER BY appl_num",
               {m_root, m_subject});
}

namespace {

// "<cte>(appl_num, item) AS (...)": the family's items of the subject's
// filtered patents; `nocase` says whether its items compare without regard
// to ASCII case.
std::string familyItems(const ChartStatements::Family& f, const std::string& cte, bool& nocase) {
    using F = ChartStatements::Family;
    nocase = f.kind == F::Names || f.kind == F::Ipc;
    switch (f.kind) {
        case F::Names:
            return cte + "(appl_num, item) AS MATERIALIZED (SELECT a.appl_num, coalesce(u.name, trim(j.value, ' ')) "
                         "FROM ApplMain a, json_each(" +
                   jsonListOf(std::string("a.") + listColumn(f.names)) + ") j LEFT JOIN " +
                   ChartStatements::representativeTable(f.names) +
                   " u ON u.real = trim(j.value, ' ') WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND "
                   "trim(j.value, ' ') <> '')";
        case F::Ipc:
            return cte + "(appl_num, item) AS MATERIALIZED (SELECT " + (f.perSymbol ? "" : "DISTINCT ") +
                   "a.appl_num, substr(trim(j.value, ' '), 1, " +
                   std::to_string(f.length) + ") COLLATE NOCASE FROM ApplMain a, json_each(" + jsonListOf("a.ipc") +
                   ") j WHERE a.subject_id = ?2 AND a.filter_flag = 1 AND trim(j.value, ' ') <> '')";
        case F::Country:
            return cte + "_" + countryRows(f.countries).substr(0) + ", " + cte +
                   "(appl_num, item) AS (SELECT appl_num, name || '(' || code || ')' FROM " + cte + "_rows)";
        case F::Year:
            break;
    }
    return cte + "(appl_num, item) AS (SELECT appl_num, substr(appl_date, 1, 4) FROM ApplMain WHERE subject_id = ?2 "
                 "AND filter_flag = 1)";
}

}  // namespace

Statement ChartStatements::itemCounts(const Family& family, const std::vector<std::string>& chosen,
                                      const std::string& others) const {
    velt::db::Params params{m_root, m_subject};
    bool nocase = false;
    const std::string items = familyItems(family, "items", nocase);
    const std::string collate = nocase ? " COLLATE NOCASE" : "";
    const std::string picked = chosenValues("chosen", chosen, params);
    std::string sql = "WITH " + items + ", " + picked +
                      " SELECT item || ' | ' || count(*) FROM items WHERE item" + collate +
                      " IN (SELECT item FROM chosen) GROUP BY item" + collate;
    if (!others.empty()) {
        params.emplace_back(others);
        sql += " UNION ALL SELECT ?" + std::to_string(params.size()) + " || ' | ' || count(*) FROM items WHERE item" +
               collate + " NOT IN (SELECT item FROM chosen)";
    }
    return run(sql + " ORDER BY 1", params);
}

Statement ChartStatements::pairCells(const Family& rows, const std::vector<std::string>& rowItems,
                                     const Family& columns, const std::vector<std::string>& columnItems,
                                     bool sameFamily) const {
    velt::db::Params params{m_root, m_subject};
    bool rowNocase = false;
    bool columnNocase = false;
    std::string sql = "WITH " + familyItems(rows, "r_items", rowNocase);
    if (!sameFamily) sql += ", " + familyItems(columns, "c_items", columnNocase);
    if (sameFamily) columnNocase = rowNocase;
    const std::string rc = rowNocase ? " COLLATE NOCASE" : "";
    const std::string cc = columnNocase ? " COLLATE NOCASE" : "";
    sql += ", " + chosenValues("r_chosen", rowItems, params) + ", " + chosenValues("c_chosen", columnItems, params) +
           ", r AS MATERIALIZED (SELECT " + (sameFamily ? "DISTINCT " : "") + "appl_num, item FROM r_items WHERE item" + rc +
           " IN (SELECT item FROM r_chosen)), c AS MATERIALIZED (SELECT appl_num, item FROM " +
           (sameFamily ? "r_items" : "c_items") + " WHERE item" + cc +
           " IN (SELECT item FROM c_chosen)) SELECT r.item || ' | ' || c.item || ' | ' || count(*) FROM r, c "
           "WHERE c.appl_num = r.appl_num" +
           (sameFamily ? " AND r.item" + rc + " <> c.item" : std::string()) + " GROUP BY r.item" + rc + ", c.item" +
           cc + " ORDER BY 1";
    return run(sql, params);
}

Statement ChartStatements::sectionClasses(const std::vector<std::string>& sections) const {
    velt::db::Params params{m_root, m_subject};
    const std::string chosen = chosenValues("chosen", sections, params);
    bool nocase = false;
    return run("WITH " + familyItems(ipcSymbols(3), "codes", nocase) + ", " + chosen +
                   " SELECT substr(item, 1, 1) || ' | ' || item || ' | ' || count(*) FROM codes WHERE substr(item, 1, "
                   "1) IN (SELECT item FROM chosen) GROUP BY item ORDER BY 1",
               params);
}

Statement ChartStatements::applicantYearRows(const std::vector<std::string>& applicants,
                                             const std::vector<std::string>& years) const {
    velt::db::Params params{m_root, m_subject};
    const std::string chosenNames = chosenValues("people", applicants, params);
    const std::string chosenYears = chosenValues("years", years, params);
    return run(unifiedNames(Names::Applicants) + ", " + chosenNames + ", " + chosenYears +
                   " SELECT DISTINCT n.name || ' | ' || n.yr || ' | ' || n.appl_num FROM named n WHERE n.name "
                   "COLLATE NOCASE IN (SELECT item FROM people) AND n.yr IN (SELECT item FROM years) ORDER BY 1",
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
            sql = unifiedNames(kind == EntryItems::Applicants ? Names::Applicants : Names::Inventors) +
                  ", items(item, yr) AS (SELECT name, yr FROM named)";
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
        params.emplace_back(i < heads.size() ? heads[i] : codes[i]);
        sql += (i ? ", (" : "(") + std::to_string(i) + ", ?" + std::to_string(params.size() - 1) + ", ?" +
               std::to_string(params.size()) + ")";
    }
    sql += "), firsts AS MATERIALIZED (SELECT c.pos, c.head, min(i.yr) AS first, max(i.yr) AS last FROM chosen c " +
           std::string(withItemsOnly ? "JOIN" : "LEFT JOIN") +
           " items i ON i.item = c.code COLLATE NOCASE GROUP BY c.pos), "
           "years(y) AS (SELECT CAST(min(first) AS INTEGER) FROM firsts WHERE first IS NOT NULL UNION ALL "
           "SELECT y + 1 FROM years WHERE y < (SELECT CAST(max(last) AS INTEGER) FROM firsts)) "
           "SELECT y || ' | ' || f.head || ' | ' || (CASE WHEN CAST(f.first AS INTEGER) = y THEN 1 ELSE 0 END) "
           "FROM years, firsts f ORDER BY 1";
    return run(sql, params);
}

Statement ChartStatements::citationCells(const std::string& applNum, const std::string& regNum) const {
    // ?3 the patent's number, ?4 its second number.
    const std::string assignees =
        "(SELECT group_concat(trim(j.value, ' '), ',') FROM ApplMain m, json_each(" + jsonListOf("m.assignees") +
        ") j WHERE m.subject_id = ?2 AND m.appl_num = b.appl_num AND trim(j.value, ' ') <> '')";
    const std::string sql =
        "WITH cites(rid, pos, appl_num, cited) AS MATERIALIZED (SELECT m.rowid, j.key, m.appl_num, "
        "trim(j.value, ' ') FROM ApplMain m, json_each(" +
        jsonListOf("m.citations") +
        ") j WHERE m.subject_id = ?2 AND trim(j.value, ' ') <> ''), "
        "patents(appl_num, reg_num) AS (SELECT appl_num, reg_num FROM ApplMain WHERE subject_id = ?2), "
        "blocks(first_col, row, appl_num, reg_num, state) AS ("
        "SELECT 0, row_number() OVER (ORDER BY c.rid, c.pos) - 1, c.appl_num, p.reg_num, 1 FROM cites c JOIN "
        "patents p ON p.appl_num = c.appl_num WHERE c.cited IN (?3, ?4) "
        "UNION ALL SELECT 3, 0, ?3, ?4, 0 "
        "UNION ALL SELECT 6, row_number() OVER (ORDER BY c.rid, c.pos) - 1, c.cited, p.reg_num, "
        "EXISTS (SELECT 1 FROM patents q WHERE q.appl_num = c.cited) FROM cites c LEFT JOIN patents p ON "
        "p.appl_num = c.cited WHERE c.appl_num = ?3) "
        "SELECT b.row || ' | ' || b.first_col || ' | ' || trim(b.appl_num || '(' || coalesce(b.reg_num, '') || ')') "
        "|| ' | ' || b.state FROM blocks b UNION ALL "
        "SELECT b.row || ' | ' || (b.first_col + 1) || ' | ' || coalesce(" +
        assignees +
        ", '') || ' | ' || b.state FROM blocks b UNION ALL "
        "SELECT b.row || ' | ' || (b.first_col + 2) || ' | ' || '' || ' | ' || b.state FROM blocks b ORDER BY 1";
    return run(sql, {m_root, m_subject, applNum.empty() ? std::string("UnKnown") : applNum,
                     regNum.empty() ? std::string("UnKnown") : regNum});
}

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

std::vector<std::string> rankingLines(velt::db::Connection& conn, const std::string& table) {
    std::vector<std::string> out = queryLines(conn, "SELECT h.val || ' | ' || v.val FROM " + table + " h, " + table +
                                                        " v WHERE h.row = 0 AND v.row = 1 AND v.col = h.col");
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> patentListLines(velt::db::Connection& conn, const std::string& table, int headings) {
    velt::db::Recordset rs(conn, "SELECT row, col, val FROM " + table + " ORDER BY row, col");
    std::vector<std::string> columns;
    std::vector<std::string> out;
    long long current = -1;
    std::string code, column, number;
    const auto flush = [&] {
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
    flush();
    std::sort(out.begin(), out.end());
    return out;
}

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
