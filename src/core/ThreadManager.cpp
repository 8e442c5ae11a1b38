#include "core/ThreadManager.h"
