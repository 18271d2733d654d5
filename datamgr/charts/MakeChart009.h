#pragma once
// The builder of the detailed technology share CHT009: every chosen item of
// a classification level broken down into the items of the next finer
// level, one row (main, sub, num) per pair in the order of the group keys:
//
//   IPC          "All": "ALL" / section;   "Section": section / class;
//                "Class": class / subclass; "SubClass": subclass / symbol
//   tech. code   "ALL": "All" / level 1;   level 1 / level 2; level 2 /
//                level 3; level 3 / the whole code
//   US class     "ALL": "All" / class part (up to the first "/");
//                "Class": class part / the whole class
//   importance code, technology characteristic: "All" / the code
//
// For the IPC and the US class num counts symbols (a patent counts once
// per symbol it carries under the finer item); otherwise filtered patents.
// The technology-code levels count every code of the filtered patents,
// defined for the root subject or not. The whole-set levels ("All", "ALL",
// the two codes) ignore which items were chosen. A missing or empty finer
// value is written as NULL. Reads SubjectAppl, ApplIpc and ApplUscode as the
// dialog rebuilt them for the subject.
//
// The subject's conditions: sel1 and sel2 the texts of the two boxes (sel2
// NULL when empty), sel_conditions the chosen items. One transaction on the
// calling thread's shared connection; the chosen items pass through the
// connection's private TempTb. Throws (velt::db::DbError,
// std::invalid_argument for an empty choice or a level the classification
// does not have) and then nothing has changed.

#include "datamgr/charts/ChartItems.h"
#include "datamgr/charts/TechSchemes.h"

#include <cstdint>
#include <string>

namespace velt::mgr::charts {

struct Chart009Request {
    TechScheme scheme = TechScheme::Ipc;
    // The level box's index: IPC 0 "All", 1 "Section", 2 "Class",
    // 3 "SubClass"; technology code 0 "ALL", 1 to 3 the levels of strings
    // 1176-1178; US class 0 "ALL", 1 "Class"; not read for the two codes.
    int level = 0;
    std::string sel1;  // the classification as its box shows it
    std::string sel2;  // the level as its box shows it
    ChartChoice choice;
};

void MakeChart009(std::int32_t subjectId, const Chart009Request& request);

}  // namespace velt::mgr::charts
