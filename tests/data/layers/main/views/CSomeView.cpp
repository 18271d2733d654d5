// Programs reach the data manager through shared/.
#include "datamgr/core/db/Database.h"
#include "shared/Velt2MgrInterfaces.h"
#include "main/shell/MainFrame.h"
