#pragma once
// Tables that the merge engine, the working copies and the subject commands
// read and write but that belong to the dialogs built on top of them: the
// code tables and representative names of a top-level subject, and the
// record editor's edit list. A new analysis database gets them with the
// frame's tables.

#include "datamgr/core/db/Schema.h"
#include "platform/db/Connection.h"

#include <vector>

namespace velt::mgr {

// Creates the code tables CodeValue, CodeImportance, CodeTech, CodeT
// (root_id, code, alias: the term and its synonyms joined by ",") and
// CodeSubject (root_id, code), each with the unique key root_id, code (rows
// of root_id -1 are the merge's scratch definitions), the country list
// Country (country_code, country_name, country_name_en; unique key
// country_code) shared by every subject, RefAssignee,
// RefInventor (root_id, ref_name, real_name) and TempEdit (appl_num,
// seq_total, seq_filter, state) with their indexes, where they are missing,
// so that it runs on a new database and on one made before. The caller owns
// the transaction; throws velt::db::DbError.
void createMergeTables(velt::db::Connection& conn);

// The definitions createMergeTables makes (the private working copies build
// their TempEdit from them).
const std::vector<schema::Table>& mergeTables();
const std::vector<schema::Index>& mergeIndexes();

}  // namespace velt::mgr
