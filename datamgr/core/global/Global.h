#pragma once
// Module Global of the data manager: everything the dialogs and procedures of
// the library share. Include this one header.

#include "datamgr/core/db/Database.h"
#include "datamgr/core/global/Busy.h"
#include "datamgr/core/global/MethodFrame.h"
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/Notices.h"
#include "datamgr/core/global/Progress.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "datamgr/core/global/Subjects.h"
#include "datamgr/core/global/TextHelpers.h"
#include "datamgr/core/global/TreeWalks.h"
#include "datamgr/core/global/VbError.h"
