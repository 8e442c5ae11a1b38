#include "core/FSMManager.h"
