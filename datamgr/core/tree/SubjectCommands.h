#pragma once
// Deleting and renaming a subject and telling the version of a database
// file: procedures of module Global behind the tree-menu commands 8, 9 and
// 601. Neither asks the user anything; confirming a
// deletion is the caller's business. Both leave 1 in gintDialogResult when
// they did their work and keep the caller's value (-1 from the dispatcher)
// otherwise. They run on the calling thread's shared connection, opened
// first when it does not exist.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr {

// Deletes the subject with every subject below it and every row kept under
// their ids: patents (ApplMain), previous charts and chart conditions
// (CHTnnnOld, CHTnnnAOld, CHTnnnBOld, CHTnnnSum), job-log entries and tree
// rows; for a top-level subject also the code tables and representative
// names of its tree. A leaf subject without records (counted 0, no rows, no
// child subjects) loses only its tree row.
//
// The deletion is one transaction: a failure deletes nothing, leaves the
// outcome as it was and is reported to the user in a message box. The root
// of all subjects (id 1) and an id without a tree row are not deleted
// (outcome unchanged, no message). Shows the progress bar over the main
// program's window and the busy state while it works.
void DeleteSubject(std::int32_t subjectId);

// The subject's name becomes the new name, trimmed (an empty or blank name
// becomes NULL). Another subject may have the same name, and an id without a
// row changes nothing; both still give 1. A failure keeps the name and is
// reported to the user in a message box with its reason.
void RenameSubject(std::int32_t subjectId, const std::string& newName);

// OpenDatabaseFile(path), then version := gstrSourceVersion and
// gintDialogResult := 1 for "V21", else -1. A file that cannot be opened or
// read shows the reason (ShowSourceFileError) first and then gives the
// empty version and -1: no version of an earlier file is left to answer for
// it. The file is only looked at: its connection is closed again once the
// version is known, so nothing stays beside it. On an error: EndBusy and gRs
// closed; gintDialogResult keeps what the caller set.
void GetDatabaseVersion(const std::string& path, std::string& version);

// The chart tables that keep rows per subject, in the order the deletion
// empties them.
const std::vector<std::string>& subjectChartTables();

}  // namespace velt::mgr
