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
