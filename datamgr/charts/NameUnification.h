#pragma once
// The unification of applicant and inventor names that the name charts
// share: one scratch row per (name, patent) of the subject's filtered
// patents, each variant spelling replaced by its representative through
// the root subject's pairs (RefAssignee, RefInventor). The chart then
// groups on the name, so every variant counts as its representative, and a
// patent that carries two variants of one representative counts twice.
//
// The rows go into the calling connection's private scratch table
// (usePrivateScratchTables), so they stay as they are until the dialog's
// OK even when another program uses the shared scratch tables. Reads the
// working tables SubjectAppl and ApplAssignee or ApplInventor, which the
// caller rebuilt for the subject. No widgets here.

#include "datamgr/core/db/ScratchTables.h"
#include "platform/db/Variant.h"

#include <cstdint>
#include <functional>
#include <string>

namespace velt::mgr::charts {

enum class NameKind {
    Applicants,  // ApplAssignee.Assignee, pairs of RefAssignee
    Inventors,   // ApplInventor.Inventor, pairs of RefInventor
};

// The scratch table that receives the rows: col_str the name, col_str1 the
// patent's appl_num. Dialogs with two name lists put the second in TempTb2.
enum class NameTable { TempTb, TempTb2 };

// Empties the table and loads it with the names of the subject's filtered
// patents, each as the pairs of rootId make it when applied one after the
// other in the order they were stored: each pair replaces the names equal
// to its real name (without regard to ASCII case, as names compare
// everywhere) by its representative, so a name replaced by one pair follows
// a later pair of that representative too. Pairs with a blank side unify
// nothing. The final name of each spelling is worked out once and the rows
// go in by one statement. One unit of work on the shared connection;
// throws velt::db::DbError.
//
// The table keeps what a load wrote: when the subject, the root and its
// pairs, the builds of the working tables read (WorkTableState.h) and the
// table itself (no write of the connection since, KeptReads.h) are as at
// the last load, the rows are there already and nothing is written. A load
// inside a caller's transaction is not kept, since it may be rolled back.
//
// `indexes` says which indexes of the table the caller needs
// (ScratchTables.h), made whether the load writes or the rows were kept:
// PatentsOnly the index of the patents (the caller makes the index of the
// names by useScratchIndexes before it searches by name); None none (the
// caller reads the rows whole, in their order); Every all of them.
//
// With NamedPatents::TwoOrMore only the rows of the patents with two or
// more rows stay (the co-name matrices); the load is kept as such, apart
// from a load of every patent.
enum class NamedPatents { All, TwoOrMore };
void loadUnifiedNames(std::int32_t subjectId, std::int32_t rootId, NameKind kind, NameTable table = NameTable::TempTb,
                      ScratchIndexes indexes = ScratchIndexes::Every, NamedPatents patents = NamedPatents::All);

// The names of a loaded table with their rows, most first, equal counts by
// name: `name` is called once per name, a NULL name as "UnKnown". Counted
// as readJoinedNameCounts counts, so the table needs no index for it. Kept
// while the table is unchanged (KeptReads.h).
void readUnifiedNameCounts(NameTable table, const std::function<void(const std::string& name, const std::string& count)>& name);

// The ranking of a loaded table as its list shows it: the names with their
// rows, most first, equal counts by name, a group of names equal but for
// ASCII case under the spelling of its first row (the smallest rowid), the
// rows without a name as a NULL name; and the number of distinct patents
// of the rows (`patents`). The same as SQL's GROUP BY name ORDER BY
// count(*) DESC, name and count(DISTINCT patent) over the table, counted in
// our own code as the rows are read in their order, so that the table
// needs no index for it. Kept while the table is unchanged (KeptReads.h).
void readNameRanking(NameTable table, std::int64_t& patents,
                     const std::function<void(const velt::db::Variant& name, const std::string& count)>& name);

// The names of the rows `sql` gives, each row a scratch table's name and
// that scratch row's rowid (joined to whatever decides which rows count and
// how often), counted as SQL's GROUP BY name ORDER BY count(*) DESC, name
// over the same rows counts them: most first, equal counts by name, a group
// of names equal but for ASCII case under the spelling of its first scratch
// row (the smallest rowid). The rows without a name are skipped, or counted
// as a NULL name that sorts before the names of its count. Counted in our
// own code as the rows are read, so that neither the database sorts every
// row for the grouping nor the scratch table needs its index of names for
// it. Kept while the tables read are unchanged (KeptReads.h), apart from
// other reductions by `reducer`.
enum class NamelessRows { Skipped, Counted };
void readJoinedNameCounts(const std::string& sql, const velt::db::Params& params, const std::string& reducer,
                          NamelessRows nameless,
                          const std::function<void(const velt::db::Variant& name, const std::string& count)>& name);

}  // namespace velt::mgr::charts
