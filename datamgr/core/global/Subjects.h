#pragma once
// Subjects and jobs: the work of the first five methods of VeltTreeMgr and
// the subject procedures of module Global. Each runs on the calling thread's
// shared connection (the method frame opens it) and raises an
// exception on a failure; the COM methods wrap them in their frame.

#include "platform/db/Variant.h"

#include <cstdint>
#include <string>

namespace velt::mgr {

// Adds a subject below `parentId` (status 2, now) and gives its id. No
// duplicate test; comment and owner stay NULL. The caller owns the
// transaction.
std::int32_t InsertSubjectRow(const std::string& name, std::int32_t parentId);

// Adds an 'Agent' job row for the subject and gives its id. The row stays
// when reading the id fails.
std::int32_t InsertJobRow(std::int32_t subjectId);

// The subject name of a job; empty when the job has no row or the name is
// NULL. Reads through gRs.
std::string SubjectTitleOfJob(std::int32_t jobId);

// job_desc := the trimmed description (NULL when blank).
void SetJobDescription(std::int32_t jobId, const std::string& description);

// job_desc := "Cancel:" + message; the job's raw hits are deleted.
void CancelJobRows(std::int32_t jobId, const std::string& message);

// Creates a subject after the duplicate-name test over the whole tree (the
// database's case-blind comparison) and gives its id. A duplicate gives -1
// with `duplicate` set (the caller shows ShowDuplicateSubject, after the
// write lock has gone) and gintDialogResult -1; a failure gives -1, with
// its reason for the user (ErrorReason) in `failure` when one is given.
// Opens gConn without asking the user when it does not exist.
// gintDialogResult becomes 1 on success; a failure leaves it as it was.
std::int32_t CreateSubject(std::int32_t parentId, const std::string& name, const std::string& comment,
                           const std::string& owner, bool& duplicate, std::string* failure = nullptr);

// The name of a subject, or an empty text when no row has that id. A NULL
// name raises "Invalid use of Null".
std::string GetSubjectName(std::int32_t subjectId);

// Number of the subject's ApplMain rows; number of subjects.
std::int32_t CountSubjectPatents(std::int32_t subjectId);
std::int32_t CountSubjects();

}  // namespace velt::mgr
