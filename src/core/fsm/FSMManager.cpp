#include "core/fsm/FSMManager.h"
