#pragma once
// Tables that the merge engine, the working copies and the subject commands
// read and write but that belong to the dialogs built on top of them: the
// code tables and representative names of a top-level subject, and the
// record editor's edit list. A new analysis database gets them with the
// frame's tables.

#include "platform/db/Connection.h"

namespace velt::mgr {

// Creates CodeValue, CodeImportance, CodeTech (unique key root_id, code;
// rows of root_id -1 are the merge's scratch definitions), RefAssignee,
// RefInventor (root_id, ref_name, real_name), TempEdit (appl_num,
// seq_total, seq_filter, state) and Country (country_code, unique;
// country_name, country_name_en) with their indexes, where they are missing,
// so that it runs on a new database and on one made before. The caller owns
// the transaction; throws velt::db::DbError.
void createMergeTables(velt::db::Connection& conn);

}  // namespace velt::mgr
