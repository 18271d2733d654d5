// A dialog of a family that sees a component string.
#include "platform/com/BStr.h"
#include "platform/forms/Form.h"
