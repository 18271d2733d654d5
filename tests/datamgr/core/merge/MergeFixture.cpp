/*
 * Writes subjects and patents straight into the tables for the merge tests; insertSubject returns
 * the new id, which callers pass on as the parent of the next.
 */
#include "tests/datamgr/core/merge/MergeFixture.h"

#include "platform/db/Recordset.h"

namespace velt::mgr::test {

using velt::db::Variant;

std::int32_t insertSubject(velt::db::Connection& conn, const std::string& name, std::int32_t parent,
                           std::optional<std::int64_t> cntTotal) {
    conn.execute(
        "INSERT INTO ArcSubjectTree(subject_name, parent, status, reg_date, cnt_total) "
        "VALUES (?, ?, 2, '2024-01-01 00:00:00', ?)",
        {name, parent, cntTotal ? Variant(static_cast<long long>(*cntTotal)) : Variant::null()});
    return static_cast<std::int32_t>(conn.lastInsertId());
}

void MergeTest::addPatentWithAncestors(std::int32_t subject, const std::string& applNum, const Fields& fields) {
    std::vector<std::int32_t> chain;
    // Climbs until subject 1, which is left out, so the last id pushed is the tree's root:
    // Grandchild, Child, Top gives Top. The subject must not be 1 itself, or the chain would be
    // empty when back() is called.
    for (std::int32_t s = subject; s != 1;) {
        chain.push_back(s);
        s = static_cast<std::int32_t>(value("SELECT parent FROM ArcSubjectTree WHERE subject_id = ?", {s}).toInt64());
    }
    const std::int32_t root = chain.back();
    for (std::int32_t s : chain) addPatent(s, root, applNum, fields);
}

std::vector<std::string> MergeTest::numbersOf(std::int32_t subject) {
    velt::db::Recordset rs(db(), "SELECT appl_num FROM ApplMain WHERE subject_id = ? ORDER BY appl_num", {subject});
    std::vector<std::string> out;
    for (; !rs.eof(); rs.moveNext()) out.push_back(rs.field(0).toString());
    return out;
}

}  // namespace velt::mgr::test
