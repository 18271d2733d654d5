#include "datamgr/charts/MakeChart029.h"

#include "datamgr/charts/ChartQueries.h"
#include "datamgr/charts/ChartWoFrm.h"
#include "datamgr/core/charts/ChartStore.h"
#include "datamgr/core/charts/WorkTables.h"
#include "datamgr/core/db/ScratchTables.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "platform/db/RowStream.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velt::mgr::charts {

namespace {

using velt::db::Variant;
using velt::text::AsciiNoCaseEqual;
using velt::text::AsciiNoCaseHash;

// A number as the working tables hold it: text, or NULL.
using Number = std::optional<std::string>;

Number numberAt(const velt::db::RowStream& rs, int col) {
    if (rs.isNull(col)) return std::nullopt;
    return std::string(rs.text(col));
}

// One cited patent: its number as first met, and its citing entries in the
// order of the citation entries (the citer's number, an index into
// `citers`).
struct Cited {
    Number number;
    std::vector<std::size_t> entries;
};

// Keys of numbers compared as the database compares them (NOCASE), NULL
// apart.
template <class T>
class ByNumber {
public:
    // The index of `number`, made with `make` when new.
    template <class Make>
    std::size_t find(const Number& number, std::vector<T>& items, Make make) {
        if (!number) {
            if (!m_null) {
                m_null = items.size();
                items.push_back(make());
            }
            return *m_null;
        }
        const auto found = m_index.find(*number);
        if (found != m_index.end()) return found->second;
        m_index.emplace(*number, items.size());
        items.push_back(make());
        return items.size() - 1;
    }
    // The index of `number`, or nothing.
    std::optional<std::size_t> at(std::string_view number) const {
        const auto found = m_index.find(number);
        if (found == m_index.end()) return std::nullopt;
        return found->second;
    }

private:
    std::unordered_map<std::string, std::size_t, AsciiNoCaseHash, AsciiNoCaseEqual> m_index;
    std::optional<std::size_t> m_null;
};

// A citing patent: its number as its entry gives it and its applicants
// joined by ",".
struct Citer {
    Number number;
    std::string applicants;
};

// The rows of the chart, computed from the working tables without writing
// the file: the subject's citation entries go into the connection's private
// TempTb, matched with the filtered patents in one statement read as it
// goes, and the citers' applicants come from one pass over ApplAssignee.
// The counts and lists are made in memory: one row per cited patent.
std::vector<velt::db::Params> corePatentRows(velt::db::Connection& conn, std::int32_t subjectId) {
    // Every citation entry of every patent of the subject, filtered or not,
    // by the patents' numbers, then in the order of their lists.
    refillScratchTable(conn, "TempTb", [&] {
        runStatement(
            "INSERT INTO TempTb (col_str, col_str1) SELECT b.citation_num, a.appl_num "
            "FROM SubjectAppl a INNER JOIN ApplCitation b ON a.appl_num = b.appl_num WHERE a.subject_id = ? "
            "ORDER BY a.appl_num, a.rowid, b.rowid",
            {subjectId});
    });

    // The entries that name a filtered patent by either number, in the
    // entries' order; an entry matches a patent once, so a citer listing
    // both numbers of one patent counts twice.
    std::vector<Cited> cited;
    ByNumber<Cited> citedBy;
    std::vector<Citer> citers;
    ByNumber<Citer> citerBy;
    {
        // Patent by patent, each of its two numbers looked up in the
        // entries' index (the database takes the two as one list, an entry
        // once even when both numbers are the same): left to itself it
        // went through every filtered patent for every entry.
        velt::db::RowStream rs(conn,
                               "SELECT b.appl_num, c.col_str1 FROM SubjectAppl a CROSS JOIN ApplInfo b "
                               "CROSS JOIN TempTb c WHERE a.subject_id = ? AND a.filter_flag = 1 "
                               "AND b.appl_num = a.appl_num AND (c.col_str = b.appl_num OR c.col_str = b.reg_num) "
                               "ORDER BY c.rowid",
                               {subjectId});
        while (rs.next()) {
            const Number patent = numberAt(rs, 0);
            const Number citer = numberAt(rs, 1);
            Cited& c = cited[citedBy.find(patent, cited, [&] { return Cited{patent, {}}; })];
            c.entries.push_back(citerBy.find(citer, citers, [&] { return Citer{citer, {}}; }));
        }
    }

    // The applicants of each citer, in the order of ApplAssignee's rows.
    {
        std::vector<bool> any(citers.size(), false);
        velt::db::RowStream rs(conn, "SELECT appl_num, assignee FROM ApplAssignee ORDER BY rowid");
        while (rs.next()) {
            if (rs.isNull(0)) continue;
            const std::optional<std::size_t> at = citerBy.at(rs.text(0));
            if (!at) continue;
            Citer& c = citers[*at];
            if (any[*at]) c.applicants += ',';
            c.applicants += rs.text(1);
            any[*at] = true;
        }
        // Written as the database stores a text: trimmed (an empty list is
        // no list).
        for (Citer& c : citers) {
            const Variant list = SqlQuote(Variant(c.applicants));
            c.applicants = list.isNull() ? std::string() : list.toString();
        }
    }

    // Most cited first, ties by number (NULL first) as the database sorts
    // them.
    std::vector<std::size_t> order(cited.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const Cited& a = cited[x];
        const Cited& b = cited[y];
        if (a.entries.size() != b.entries.size()) return a.entries.size() > b.entries.size();
        if (!a.number || !b.number) return !a.number && b.number;
        return velt::text::compareIgnoreAsciiCase(*a.number, *b.number) < 0;
    });
    std::vector<velt::db::Params> rows;
    rows.reserve(order.size());
    for (const std::size_t i : order) {
        const Cited& c = cited[i];
        std::string list;
        for (std::size_t k = 0; k < c.entries.size(); ++k) {
            const Citer& citer = citers[c.entries[k]];
            if (k > 0) list += ',';
            list += citer.number.value_or(std::string());
            list += '(';
            list += citer.applicants;
            list += ')';
        }
        rows.push_back({c.number ? Variant(*c.number) : Variant::null(),
                        Variant(static_cast<std::int64_t>(c.entries.size())), SqlQuote(Variant(list))});
    }
    return rows;
}

}  // namespace

std::int16_t MakeChart029(std::int32_t subjectId) {
    return runWoFrmChart({"CHT029"}, subjectId, nullptr, [&](velt::db::Connection& conn) {
        BuildSubjectAppl(subjectId, 1);
        BuildApplInfo(subjectId, 1);
        BuildApplCitation(subjectId, 2);
        BuildApplAssignee(subjectId, 2);
        insertRows(conn, "CHT029", corePatentRows(conn, subjectId));
        StepProgress();
        return true;
    });
}

}  // namespace velt::mgr::charts
