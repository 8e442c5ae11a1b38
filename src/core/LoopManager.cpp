#include "core/LoopManager.h"
