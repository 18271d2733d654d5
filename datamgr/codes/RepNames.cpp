/*
 * Keeps name lists in one fixed order and reads and writes the pairs of representative and variant
 * names in RefAssignee. The list searches by bisection with the same comparison that sorts it, so
 * each change has to preserve that order. The reads of RefAssignee go through one helper on the
 * shared recordset, which is closed again before the names are returned. Writes replace whole
 * groups of rows and leave the transaction to the caller.
 */
#include "datamgr/codes/RepNames.h"

#include "datamgr/charts/FoldedNames.h"
#include "datamgr/core/charts/KeptReads.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"

#include <algorithm>
#include <unordered_set>

namespace velt::mgr::codes {

namespace {

// Changes a to z only, independent of the locale, so the bytes of multi-byte characters pass
// through intact.
char foldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Returns the first column of the query in row order and leaves out Null values, so the result can
// be shorter than the row count.
std::vector<std::string> readNames(const std::string& sql, const velt::db::Params& params) {
    velt::db::Recordset& rs = sharedRs();
    sharedConn().openRecordset(rs, sql, params);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) {
        const velt::db::Variant& v = rs.field(0);
        if (!v.isNull()) names.push_back(v.toString());
    }
    rs.close();
    return names;
}

}  // namespace

// Compares folded bytes, then length, then the raw bytes. "KIM" and "Kim" tie on the first two
// steps, and the raw "I" (0x49) puts "KIM" before "Kim" with its "i" (0x69). Because of the last
// step only identical names tie, which the exact lookups in SortedNameList depend on.
bool listNameLess(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes above 0x7F sort after ASCII whatever the signedness of char.
        const auto x = static_cast<unsigned char>(foldAscii(a[i]));
        const auto y = static_cast<unsigned char>(foldAscii(b[i]));
        if (x != y) return x < y;
    }
    // Here the shorter name is a prefix of the longer one apart from case, so "Kim" comes before
    // "kimchi".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// lower_bound gives the first item not ordered before the name; if the name is present, it is
// exactly there. This holds only while m_items is sorted by listNameLess.
bool SortedNameList::contains(std::string_view name) const {
    const auto it =
        std::lower_bound(m_items.begin(), m_items.end(), name,
                         [](const std::string& item, std::string_view key) { return listNameLess(item, key); });
    return it != m_items.end() && *it == name;
}

void SortedNameList::add(std::string name) {
    const auto it =
        std::upper_bound(m_items.begin(), m_items.end(), name,
                         [](const std::string& key, const std::string& item) { return listNameLess(key, item); });
    m_items.insert(it, std::move(name));
}

void SortedNameList::addUnlessListed(std::string name) {
    if (!contains(name)) add(std::move(name));
}

// Takes out a single copy; if the name was added twice, the other one stays.
bool SortedNameList::removeFirst(std::string_view name) {
    const auto it =
        std::lower_bound(m_items.begin(), m_items.end(), name,
                         [](const std::string& item, std::string_view key) { return listNameLess(item, key); });
    if (it == m_items.end() || *it != name) return false;
    m_items.erase(it);
    return true;
}

// Sorting restores the order the searches need; duplicates in the input are kept.
void SortedNameList::assign(std::vector<std::string> names) {
    m_items = std::move(names);
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const std::string& a, const std::string& b) { return listNameLess(a, b); });
}

bool passesSearch(std::string_view item, std::string_view searchText) {
    // Only a lone "*" passes everything; within a longer text it is an ordinary character, so "a*"
    // needs a literal "a*" in the item.
    if (searchText.empty() || searchText == "*") return true;
    if (searchText.size() > item.size()) return false;
    const auto equal = [](char a, char b) { return foldAscii(a) == foldAscii(b); };
    return std::search(item.begin(), item.end(), searchText.begin(), searchText.end(), equal) != item.end();
}

std::vector<std::string> representativesOf(std::int32_t rootId) {
    std::vector<std::string> names =
        readNames("SELECT DISTINCT ref_name FROM RefAssignee WHERE root_id = ? ORDER BY ref_name", {rootId});
    // The database orders by the column's own collation, so the names are sorted again into the
    // order of the lists.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return listNameLess(a, b); });
    return names;
}

// The representative goes through SqlQuote as it does when written, so the comparison uses the
// stored form. The order is the database's, not that of listNameLess.
std::vector<std::string> variantsOf(std::int32_t rootId, const std::string& representative) {
    return readNames("SELECT real_name FROM RefAssignee WHERE root_id = ? AND ref_name = ? ORDER BY real_name",
                     {rootId, SqlQuote(velt::db::Variant(representative))});
}

std::vector<std::string> allVariantsOf(std::int32_t rootId) {
    return readNames("SELECT real_name FROM RefAssignee WHERE root_id = ?", {rootId});
}

// Collects the root's variants in a set, then keeps the applicants not found in it. The result is
// not sorted here.
std::vector<std::string> namesNotUnified(std::int32_t rootId) {
    // The distinct names of the working table are kept while it holds the
    // same build (reopening the dialog on an unchanged subject does not
    // read its rows again); the root's pairs, which this dialog itself
    // changes, are read every time. The names compare as the table's column
    // does (NOCASE: ASCII letters without regard to case), and a stored row
    // without a variant hides nothing.
    std::unordered_set<std::string, charts::FoldedHash, charts::FoldedEqual> unified;
    for (std::string& name :
         readNames("SELECT real_name FROM RefAssignee WHERE root_id = ? AND real_name IS NOT NULL", {rootId}))
        unified.insert(std::move(name));
    std::vector<std::string> names;
    charts::readKept(sharedConn().conn(), "SELECT DISTINCT assignee FROM ApplAssignee", {},
                     [&](const charts::KeptRow& row) {
                         if (row[0].isNull()) return;
                         std::string name = row[0].toString();
                         // The lookup ignores ASCII case: a stored variant "ABC" also hides the
                         // applicant "abc".
                         if (!unified.count(name)) names.push_back(std::move(name));
                     });
    return names;
}

// All deletes run before the first insert, otherwise a later delete could remove a row just
// written. If R1 holds A and B, and R2 holds C, saving R1 with B and C clears R1, takes C from R2,
// then adds (R1, B) and (R1, C). With no variants only the first delete runs and the
// representative disappears. A name given twice is inserted twice, so the list should be distinct.
void writeRepresentative(std::int32_t rootId, const std::string& representative,
                         const std::vector<std::string>& variants) {
    MgrConnection& conn = sharedConn();
    const velt::db::Variant ref = SqlQuote(velt::db::Variant(representative));
    conn.execute("DELETE FROM RefAssignee WHERE root_id = ? AND ref_name = ?", {rootId, ref});
    for (const std::string& name : variants)
        conn.execute("DELETE FROM RefAssignee WHERE root_id = ? AND real_name = ?",
                     {rootId, SqlQuote(velt::db::Variant(name))});
    for (const std::string& name : variants)
        conn.execute("INSERT INTO RefAssignee(root_id, ref_name, real_name) VALUES(?, ?, ?)",
                     {rootId, ref, SqlQuote(velt::db::Variant(name))});
}

// The variants lose their pairing with this representative, so namesNotUnified can offer them
// again if the working table still has them.
void deleteRepresentative(std::int32_t rootId, const std::string& representative) {
    sharedConn().execute("DELETE FROM RefAssignee WHERE root_id = ? AND ref_name = ?",
                         {rootId, SqlQuote(velt::db::Variant(representative))});
}

}  // namespace velt::mgr::codes
