// The progress form may use the form headers.
#include "platform/forms/Form.h"
#include "platform/forms/ProgressBar.h"
