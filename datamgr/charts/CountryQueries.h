#pragma once
// The country lists the country ranking (CHT001) and the country share
// (CHT005) share: the countries of Country met among the subject's
// filtered patents, by count, then one "UnKnown" row (type 2). Columns:
// country_code, country_name, cnt_sub, type. Equal counts are ordered by
// name and code.

namespace velt::mgr::charts {

// The countries of Country met among the filtered patents, by count, then
// the filtered patents without a country of the kind. Equal counts are
// ordered by name and code.
inline constexpr const char* kApplicationCountries =
    "SELECT country_code, country_name, cnt_sub, type FROM "
    "(SELECT c.country_code, c.country_name, count(*) AS cnt_sub, 1 AS type "
    "FROM SubjectAppl a, ApplInfo b, Country c "
    "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num AND b.appl_country = c.country_code "
    "GROUP BY c.country_code, c.country_name "
    "UNION ALL SELECT 'UnKnown', 'UnKnown', count(*) AS cnt_sub, 2 AS type FROM SubjectAppl a, ApplInfo b "
    "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num AND b.appl_country IS NULL) "
    "ORDER BY type ASC, cnt_sub DESC, country_name, country_code";

// A country counts priorities (two of one country count twice); "UnKnown"
// the filtered patents without any priority.
inline constexpr const char* kPriorityCountries =
    "SELECT country_code, country_name, cnt_sub, type FROM "
    "(SELECT c.country_code, c.country_name, count(*) AS cnt_sub, 1 AS type "
    "FROM SubjectAppl a, ApplPriority b, Country c "
    "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num "
    "AND b.priority_country = c.country_code "
    "GROUP BY c.country_code, c.country_name "
    "UNION ALL SELECT 'UnKnown', 'UnKnown', ? - count(*) AS cnt_sub, 2 AS type "
    "FROM (SELECT DISTINCT a.appl_num FROM SubjectAppl a, ApplPriority b "
    "WHERE a.subject_id = ? AND a.filter_flag = 1 AND a.appl_num = b.appl_num)) "
    "ORDER BY type ASC, cnt_sub DESC, country_name, country_code";


}  // namespace velt::mgr::charts
