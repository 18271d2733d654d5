#pragma once
// The records a dialog of a subject's records holds unsaved (the navigator,
// the record editor), as a kept workbook (shared/KeptEdits.h) takes them:
// the exchange sheet "Sheet1" that the Excel import reads back ("No" and the
// 27 fields, the kinds by name, as an export writes them) and the numbers
// marked for deletion on a sheet "삭제".
//
// Reads the working copy on the calling thread's shared connection.
// Throws on a failure of the database.

#include "shared/KeptEdits.h"

#include <map>
#include <string>
#include <vector>

namespace velt::mgr::exchange {

// A record the dialog holds outside its working copy (typed on the screen):
// column of the exchange sheet -> text.
using HeldRecord = std::map<std::string, std::string>;

// `changedWhere`: the condition on ApplMainTemp of the records changed or
// added (their rows by number); `deletedSql`: a statement that gives the
// numbers marked for deletion (one column); `held`: records of the form
// that come after them.
velt::kept::Edits keptRecords(const std::string& title, const std::string& changedWhere, const std::string& deletedSql,
                              const std::vector<HeldRecord>& held = {});

}  // namespace velt::mgr::exchange
