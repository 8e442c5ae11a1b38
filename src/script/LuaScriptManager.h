#pragma once
#include "core/ModuleBase.h"

namespace slidekit::script {

// Lifecycle only for now: the Lua environment and the Main script arrive with the script host.
class LuaScriptManager : public core::ModuleBase {
public:
    std::int32_t Priority() const override { return 100; }
};

}  // namespace slidekit::script
