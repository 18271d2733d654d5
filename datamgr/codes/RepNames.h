#pragma once
// The name lists of the representative-names dialog apart from its
// controls: the sorted list of names not yet unified (the dialog's hidden
// lstLeft), the filter of the visible list by the search text, and the
// reads and writes of RefAssignee for one top-level subject.
//
// Names compare exactly (letter case and blanks count) when the dialog
// tests whether a name is in a list; the order of a sorted list ignores
// ASCII letter case first, as list boxes sort.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr::codes {

// The order of sorted name lists: ASCII letters without regard to case,
// then the bytes.
bool listNameLess(std::string_view a, std::string_view b);

class SortedNameList {
public:
    void clear() { m_items.clear(); }
    std::size_t size() const { return m_items.size(); }
    const std::vector<std::string>& items() const { return m_items; }
    bool contains(std::string_view name) const;
    // Adds the name at its place (also when it is there already).
    void add(std::string name);
    // Adds the name unless it is there already.
    void addUnlessListed(std::string name);
    // Removes the first equal item; false when there is none.
    bool removeFirst(std::string_view name);
    // Replaces the whole list (sorted here).
    void assign(std::vector<std::string> names);

private:
    std::vector<std::string> m_items;
};

// True when the item passes the search text: an empty text or "*" passes
// everything; otherwise the text, upper-cased, occurs in the item,
// upper-cased (Latin letters only; the text is not trimmed).
bool passesSearch(std::string_view item, std::string_view searchText);

// Reads of RefAssignee and ApplAssignee for the top-level subject rootId,
// through gRs on the shared connection; each raises the database's error.
std::vector<std::string> representativesOf(std::int32_t rootId);                              // sorted as listed
std::vector<std::string> variantsOf(std::int32_t rootId, const std::string& representative);  // by real_name
std::vector<std::string> allVariantsOf(std::int32_t rootId);
// The applicant names of the working table that belong to no representative.
std::vector<std::string> namesNotUnified(std::int32_t rootId);

// Writes of one save: the representative's rows are replaced by one row per
// chosen variant, each variant leaving whichever representative held it.
// The caller owns the transaction.
void writeRepresentative(std::int32_t rootId, const std::string& representative,
                         const std::vector<std::string>& variants);
// Deletes every row of the representative.
void deleteRepresentative(std::int32_t rootId, const std::string& representative);

}  // namespace velt::mgr::codes
