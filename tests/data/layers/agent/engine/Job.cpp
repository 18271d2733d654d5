#include "datamgr/core/intake/SearchHitStaging.h"
