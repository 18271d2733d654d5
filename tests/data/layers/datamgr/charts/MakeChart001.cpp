// A builder that includes its dialog.
#include "datamgr/charts/frmChart001Condition.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Form.h"
#include "datamgr/core/charts/ChartStore.h"
