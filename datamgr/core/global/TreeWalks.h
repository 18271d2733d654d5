#pragma once
// Walks of the subject tree (ArcSubjectTree): ancestors, descendants and the
// root subject (the top-level subject of a branch, whose parent is row 1).
// They run on the shared connection and record set of the calling thread and
// use the scratch table TempTb1, whose earlier content they drop (GetRootId,
// CollectDescendants, GetDescendants) or extend (CollectAncestors). Failures
// raise exceptions to the caller.
//
// Id and name arrays are 1-based like the callers' arrays: entry 0 is not
// used, and an array grows when it is too short for the entries written.

#include <cstdint>
#include <string>
#include <vector>

namespace velt::mgr {

// Appends S's parent, grandparent, ... up to row 1 at ids(count + 1) ...;
// names(k) is the name of the subject one step below ids(k) (names(1) is S's
// own name). The caller sets count to 0 first.
void GetSubjectAncestors(std::int32_t subjectId, std::vector<std::int32_t>& ids, std::vector<std::string>& names,
                         int& count);

// Every subject below the subject, all generations, with its name, in no
// particular order; count is their number.
void GetDescendants(std::int32_t subjectId, std::vector<std::int32_t>& ids, std::vector<std::string>& names,
                    int& count);

// 1 when the subject has children, 0 when not; TempTb1 then holds the ids of
// every subject below it (col_int), the last generation in state '0' and the
// others in '1' (col_str).
int CollectDescendants(std::int32_t subjectId);

// Completes the descendant set in TempTb1 from its frontier rows ('0'),
// one generation per pass.
void ExpandDescendants();

// The subject's root subject: the smallest id among the subject and its
// ancestors below row 1. Row 1 gives 1; an unknown id gives itself.
std::int32_t GetRootId(std::int32_t subjectId);

// Appends the subject and its ancestors below row 1 to TempTb1.
void CollectAncestors(std::int32_t subjectId);

// The same in the database file opened by OpenDatabaseFile (gConnSource,
// gRsSource and that file's ArcSubjectTree); the file is only read: the
// steps go into the connection's private TempTb1.
std::int32_t GetRootIdInSource(std::int32_t subjectId);
void CollectAncestorsInSource(std::int32_t subjectId);

}  // namespace velt::mgr
