#pragma once
#include <optional>
#include <string>

#include "script/ScriptEnv.h"

namespace slidekit::script {

// The script host as other code sees it: the environment, and calls into the
// game's global tables.
class ILuaScriptManager {
public:
    virtual ~ILuaScriptManager() = default;
    virtual script::ScriptEnv& ScriptEnv() = 0;
    // "Table.Function" (parts past the second are ignored): calls it with args as
    // given; logs "没有找到这个方法<name>" when the table or function is missing.
    virtual void CallLuaFunction(const std::string& functionName, const ScriptValues& args) = 0;
    // The global of that name when it is a table.
    virtual std::optional<ScriptTable> GetLuaTable(const std::string& tableName) = 0;
};

}  // namespace slidekit::script
