#include "core/TimerManager.h"
