#pragma once
// The readers of another database file for the file merge (frmMergeMDBFile),
// one per layout of the file open on gConnSource (OpenDatabaseFile):
//   V21  CopySourceSubjectToTemp: the source subject's ApplMain rows;
//   V20  BuildAllSubjectAppl, then CopyAllSubjectApplToTemp: the subject's
//        patents gathered from SubjectAppl, ApplInfo and the eight item
//        tables into one row each, item lists joined by "|";
//   V10  CreateAllApplMainFromVer1: TBPAMMAIN and its twelve side tables of
//        one four-digit subject code.
//
// A reader only reads: it fills a SourceBatch in memory and never writes
// the analysis database, and the source file is opened read-only (the V20
// builder writes AllSubjectAppl, a TEMP table of the source connection, and
// the tree walks their private scratch tables). StageSourceBatch then puts
// the batch into ApplMainTemp, inside the caller's write transaction, so
// that staging and merging are one unit after the source has been read.
// Every reader says whether it read the whole subject; a failed read
// leaves nothing to stage. Values are bound, never spliced: a quote is
// stored as read. Values are trimmed and a blank one is NULL.
//
// Module state of the calling thread; the progress bar is advanced, never
// opened or closed.

#include "datamgr/core/merge/StagingColumns.h"
#include "platform/db/Variant.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velt::mgr::exchange {

// One staged record: the values of the staging column list, in its order
// (root_id and subject_id are set when the batch is staged).
using StagedRecord = std::array<velt::db::Variant, kStagingColumnCount>;

struct SourceBatch {
    std::vector<StagedRecord> rows;
};

struct ReadOutcome {
    bool ok = true;
    std::string error;  // why the read failed, for the user
    explicit operator bool() const { return ok; }
};

// V21: the rows of subject sourceId of the file's ApplMain; scope "All"
// takes every row, any other text (compared exactly) the rows with
// filter_flag = 1. A row without an application number fails the read.
ReadOutcome CopySourceSubjectToTemp(const std::string& scope, std::int32_t sourceId, SourceBatch& batch);

// V20: gathers the patents of subject sourceId ("All", or only those with
// filter_flag = 1) into the TEMP table AllSubjectAppl of the source
// connection, one row per patent, with the items of assignees, inventors,
// IPC, families, citations, US classes, FI and priorities joined by "|"
// (the pairs in step). A Null citation, US class, FI or priority number
// fails the build.
ReadOutcome BuildAllSubjectAppl(const std::string& dataKind, std::int32_t sourceId);
// V20: every row that the last build left in AllSubjectAppl.
ReadOutcome CopyAllSubjectApplToTemp(SourceBatch& batch);

// V10: the patents of subject code `code` (written with at least four
// digits, 12 reads '0012'), converted into the current record layout: the
// four level codes joined (Null when one is Null), countries from the first
// two characters of the numbers, the lists joined by "|", kind names back
// to their codes. A failure's message begins with the procedure's name as
// the old system showed it.
ReadOutcome CreateAllApplMainFromVer1(std::int32_t code, SourceBatch& batch);

// The four-digit text of a V10 subject code: 12 gives "0012".
std::string Ver1CodeText(std::int32_t code);

// Empties ApplMainTemp and stages the batch for subject targetId (root_id
// its root). Runs in the caller's transaction; throws on a failure.
void StageSourceBatch(std::int32_t targetId, const SourceBatch& batch);

}  // namespace velt::mgr::exchange
