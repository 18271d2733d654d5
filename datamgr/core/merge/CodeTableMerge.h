#pragma once
// Merging the code tables of a top-level subject (CodeValue, CodeImportance,
// CodeTech) when patent rows arrive from another subject, another database
// file or a workbook, so that every code the rows carry is defined under the
// target's root, with the source's names where the source has them.
// Procedures of module DataMerge on the calling thread's shared connection
// (and, for another file, on gConnSource opened by OpenDatabaseFile). They
// handle no errors: a failure raises to the caller, whose transaction undoes
// what was added.

#include <cstdint>
#include <string>

namespace velt::mgr {

// Where the rows whose codes are added are staged.
enum class CodeStaging {
    Temp,   // ApplMainTemp: a merge or import batch
    Temp1,  // ApplMainTemp1: the edited rows of a working copy
};

// Codes-only pass: every distinct, non-NULL code of the staged rows that the
// root lacks becomes a code of the root without a name; the three tables in
// the order CodeValue, CodeImportance, CodeTech.
void AddMissingCodes(CodeStaging staging, std::int32_t rootId);

// The code tables for a batch staged in ApplMainTemp that is merged into
// subject targetId. kind:
//   "EXCEL"  codes-only pass (sourceId is not used);
//   "INNER"  codes that the root of subject sourceId in this database
//            defines are copied with their names; codes it does not define
//            are not added;
//   "OUTER"  from a file of version "V21" (definitions of the source
//            subject's root) or "V20" (definitions of the source subject)
//            the definitions are staged as rows of root_id -1 and copied
//            with their names, then the codes-only pass adds the rest; from
//            "V10" the codes-only pass alone; any other version nothing.
// Any other kind does nothing. A code the root already defines keeps its
// row and names.
void MergeCodeTables(const std::string& kind, std::int32_t targetId, std::int32_t sourceId);

}  // namespace velt::mgr
