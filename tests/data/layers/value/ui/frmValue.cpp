#include "datamgr/com/VeltTreeMgr.h"
