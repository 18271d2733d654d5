// Wrong includes of a core file.
#include "datamgr/com/VeltPbr.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/TextBox.h"
#include "platform/com/BStr.h"
#include "datamgr/core/global/Busy.h"
