#include "script/LuaScriptManager.h"
