#pragma once
// The tree-menu dispatcher: the work of VeltTreeMgr::VeltTreeMgrMenus, by
// which the main program's subject-tree commands reach the data manager.
// A menu index opens one of the data manager's dialogs for the subject, or
// runs a subject command (create, delete, rename a subject; tell the version
// of a database file). The result is the outcome the dialog or command left
// in gintDialogResult: 1 done, -1 nothing done.

#include "datamgr/core/tree/TreeMenuDialog.h"

#include <cstdint>
#include <string>

namespace velt::mgr::tree {

// The texts of a request as the method passes them (UTF-8), in and out:
//   msg1     7: name of the new subject; 9: the new name; 601: the file
//   msg2     7: its comment
//   retMsg1  7: its owner (read); 601: the file's version on return
//   appMsg   "succeed" once an index was dispatched, known or not; the
//            read-only message when a request that writes was refused
struct TreeMenuTexts {
    std::string appMsg;
    std::string msg1;
    std::string msg2;
    std::string retMsg1;
};

// Parameters as the component method has them:
//   subjectId  the subject; index 7: the parent of the new subject, and on
//              return the new subject's id (-1 when refused or failed)
//   menuIndex  1 navigator, 3 subject merge, 4 filter, 5 code tables,
//              6 representative names, 7 create, 8 delete, 9 rename,
//              10 subject information, 30 record editor, 33 file merge,
//              100 test dialog (modeless), 201 Excel export, 202 Excel
//              import, 301 agency job, 501 duplicate policy, 601 version
//              of a database file; any other index does nothing
// Every index but 601 opens the shared connection when it does not exist
// and, on a database of an older layout, shows the old-version message and
// returns -1 with appMsg untouched. On a file that can only be read here,
// the requests that only write (subject commands 7, 8, 9, the merges 3 and
// 33, the filter 4, representative names 6, the import 202, the agency job
// 301, the duplicate policy 501) show the read-only message and return -1
// (index 7 with the subject id -1) before anything else; the other dialogs
// open and refuse their own writes. A subject that cannot be created or
// renamed says why in a message box. A dialog index whose form is not in
// `dialogs` shows a message that the function is not available and answers
// -1. Errors raised while a form is made, set up or shown escape (the
// component call fails) without the closing EndBusy, as the dispatcher has
// no error exit.
std::int16_t VeltTreeMgrMenus(std::int32_t& subjectId, std::int16_t menuIndex, TreeMenuTexts& texts,
                              TreeDialogRegistry& dialogs);

// The text of the message shown for a dialog that is not built.
std::string dialogNotAvailableText(const std::string& formName);

}  // namespace velt::mgr::tree
