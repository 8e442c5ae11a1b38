// DataReaderUtility for scripts: whole results as tables.
//   DataReaderUtility.ReaderToLuaTable(reader)    rows 1.., nil when none
//   DataReaderUtility.ReaderToDictionarys(reader) rows 0.., nil when none
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/modules/ModuleManager.h"
#include "persistence/DataReaderUtility.h"
#include "persistence/wrap_Persistence.h"
#include "script/ILuaScriptManager.h"
#include "script/LuaBind.h"

namespace slidekit::persistence {

namespace glue {

namespace {
struct RowsBuild {
    IDataReader* reader;
    std::span<ValueView> row;
    bool distinctNames;  // so a NULL has no earlier column of its name to clear
    std::exception_ptr failure;
};

// The rows, built under lua_pcall: a Lua error (out of memory) ends at that call,
// never crossing a C++ frame, and what the reader throws is kept for the caller.
// Arguments: the build, then the column names. Keeps no object that needs
// destroying, as a Lua error leaves without unwinding.
int BuildRows(lua_State* L) {
    auto& build = *static_cast<RowsBuild*>(lua_touserdata(L, 1));
    constexpr int NAMES = 2;
    const auto fieldCount = static_cast<int>(build.row.size());
    lua_newtable(L);
    const int table = lua_gettop(L);
    lua_Integer key = 0;
    for (;;) {
        try {
            if (!build.reader->Read()) break;
            build.reader->GetValueViews(build.row);
        } catch (...) {
            build.failure = std::current_exception();
            return 0;
        }
        lua_createtable(L, 0, fieldCount);
        for (int i = 0; i < fieldCount; ++i) {
            const ValueView& value = build.row[static_cast<std::size_t>(i)];
            if (value.kind == ValueKind::Null && build.distinctNames) continue;
            lua_pushvalue(L, NAMES + i);
            switch (value.kind) {
                case ValueKind::Null: lua_pushnil(L); break;  // also clears an earlier column of that name
                case ValueKind::Integer: lua_pushinteger(L, value.integer); break;
                case ValueKind::Real: lua_pushnumber(L, value.real); break;
                default: lua_pushlstring(L, value.bytes.data(), value.bytes.size()); break;
            }
            lua_rawset(L, -3);  // a later column of the same name wins
        }
        lua_rawseti(L, table, ++key);
    }
    if (key == 0) lua_pushnil(L);
    return 1;
}
}  // namespace

void PushReaderTable(lua_State* L, IDataReader* reader) {
    if (!DataReaderUtility::CheckReadable(reader)) {
        lua_pushnil(L);
        return;
    }
    const int fieldCount = reader->FieldCount();
    // The column names are made Lua strings once per query and reused as keys.
    luaL_checkstack(L, 2 * fieldCount + 6, "ReaderToLuaTable: too many columns");
    const int names = lua_gettop(L) + 1;
    for (int i = 0; i < fieldCount; ++i) {
        std::string name = reader->GetName(i);
        lua_pushlstring(L, name.data(), name.size());
    }
    bool distinctNames = true;
    for (int i = 0; i < fieldCount && distinctNames; ++i)
        for (int j = 0; j < i && distinctNames; ++j) distinctNames = !lua_rawequal(L, names + i, names + j);
    std::vector<ValueView> row(static_cast<std::size_t>(fieldCount));
    RowsBuild build{reader, row, distinctNames, nullptr};
    lua_pushcfunction(L, BuildRows);
    lua_pushlightuserdata(L, &build);
    for (int i = 0; i < fieldCount; ++i) lua_pushvalue(L, names + i);
    // Everything the rows hold stays reachable while they are built, so a collection
    // meanwhile would only walk the growing table again and again. The collector is
    // held for the build (whose protected call always returns here) unless the game
    // had stopped it itself.
    const bool collecting = lua_gc(L, LUA_GCISRUNNING) != 0;
    if (collecting) lua_gc(L, LUA_GCSTOP);
    const int status = lua_pcall(L, 1 + fieldCount, 1, 0);
    if (collecting) lua_gc(L, LUA_GCRESTART);
    if (build.failure) {
        lua_settop(L, names - 1);
        std::rethrow_exception(build.failure);
    }
    if (status != LUA_OK) {
        std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "ReaderToLuaTable: error while building rows";
        lua_settop(L, names - 1);
        throw std::runtime_error(message);
    }
    lua_replace(L, names);
    lua_settop(L, names);
}

}  // namespace glue

namespace {

using script::Args;

// A missing or nil argument becomes a null pointer, which the conversions answer with nil instead
// of an argument error.
IDataReader* OptionalReader(const Args& args, lua_State* L) {
    if (lua_isnoneornil(L, 1)) return nullptr;
    return args.Object<IDataReader>(1, "reader");
}

int ReaderToLuaTable(lua_State* L) {
    Args args(L);
    glue::PushReaderTable(L, OptionalReader(args, L));
    return 1;
}

int ReaderToDictionarys(lua_State* L) {
    Args args(L);
    auto rows = DataReaderUtility::ReaderToDictionarys(OptionalReader(args, L));
    if (!rows) {
        lua_pushnil(L);
        return 1;
    }
    lua_newtable(L);
    // Row numbers are used as table keys unchanged. A row numbered 0 is therefore not counted by
    // Lua's length operator, and scripts have to begin at 0 themselves.
    for (const auto& [number, row] : *rows) {
        lua_createtable(L, 0, static_cast<int>(row.Count()));
        for (const auto& [name, value] : row) {
            lua_pushlstring(L, name.data(), name.size());
            glue::PushDbValue(L, value);
            // A nil value removes or leaves out the key, so a NULL column is simply absent from
            // its row.
            lua_rawset(L, -3);
        }
        lua_rawseti(L, -2, number);
    }
    return 1;
}

const luaL_Reg statics[] = {
    {"ReaderToLuaTable", ReaderToLuaTable},
    {"ReaderToDictionarys", ReaderToDictionarys},
    {nullptr, nullptr},
};

// An empty tag: registration is keyed by a C++ type, and this class has only static functions and
// no instances.
struct DataReaderUtilityClass {};

const script::FunctionDoc docs[] = {
    {"ReaderToLuaTable", "reader: IDataReader?", "table?", "Every row as a table of column -> value, rows 1..n; nil when none."},
    {"ReaderToDictionarys", "reader: IDataReader?", "table?", "The same with rows from 0."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void OpenDataReaderUtility(lua_State* L) {
    script::RegisterClass<DataReaderUtilityClass>(L, script::ClassDef{"DataReaderUtility", nullptr, nullptr, statics, nullptr, docs});
}

// Runs the stack version and puts the stack top back where it was on each way out, including an
// exception, so callers see no change in the Lua stack.
std::optional<script::ScriptTable> ReaderToLuaTable(script::ScriptEnv& env, IDataReader* reader) {
    lua_State* L = env.State();
    int top = lua_gettop(L);
    try {
        glue::PushReaderTable(L, reader);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    std::optional<script::ScriptTable> table;
    // A nil on top means there was nothing to convert and leaves the optional empty. The table has
    // to be taken before the stack is cut back below.
    if (lua_istable(L, -1)) table = script::ScriptTable::FromStack(L, -1);
    lua_settop(L, top);
    return table;
}

std::optional<script::ScriptTable> ReaderToLuaTable(IDataReader* reader) {
    // A reader that cannot be converted needs no script host.
    if (!DataReaderUtility::CheckReadable(reader)) return std::nullopt;
    // Looked up on each call, so no pointer to the module is kept between calls.
    auto* host = core::ModuleManager::GetModule<script::ILuaScriptManager>();
    if (!host) throw std::logic_error("ReaderToLuaTable: the script host module is not running");
    return ReaderToLuaTable(host->ScriptEnv(), reader);
}

}  // namespace slidekit::persistence
