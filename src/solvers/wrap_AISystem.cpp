// AISystem for scripts:
//   local ai = AISystem.GetInstance()   -- or AISystem.New()
//   ai:Find({occupancy, block1, ...}, 2, 100, self, function(self, steps) ... end)
//   ai:Reset()
// steps[k] = {nowX = .., nowY = .., nextX = .., nextY = ..}; empty when there is no solution.
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/LogConsole.h"
#include "script/LuaBind.h"
#include "solvers/AISystem.h"
#include "solvers/wrap_Solvers.h"

namespace slidekit::solvers {

namespace {

using script::Args;
using Steps = std::vector<BlockStep>;

// Runs in a protected call: the moves as the script's step table.
int PushSteps(lua_State* L) {
    const auto* steps = static_cast<const Steps*>(lua_touserdata(L, 1));
    // The sizes given here and to each step's table only reserve space. An empty solution still
    // returns a table, so the callback never has to test for nil.
    lua_createtable(L, static_cast<int>(steps->size()), 0);
    for (std::size_t k = 0; k < steps->size(); ++k) {
        const BlockStep& s = (*steps)[k];
        lua_createtable(L, 0, 4);
        lua_pushinteger(L, s.nowX);
        lua_setfield(L, -2, "nowX");
        lua_pushinteger(L, s.nowY);
        lua_setfield(L, -2, "nowY");
        lua_pushinteger(L, s.nextX);
        lua_setfield(L, -2, "nextX");
        lua_pushinteger(L, s.nextY);
        lua_setfield(L, -2, "nextY");
        // Stores the step and pops it, leaving the outer table on top for the next round. Lua
        // arrays start at 1, so the move at k = 0 becomes steps[1].
        lua_rawseti(L, -2, static_cast<lua_Integer>(k + 1));
    }
    return 1;
}

int GetInstance(lua_State* L) {
    script::PushObject(L, &AISystem::GetInstance());
    return 1;
}

int New(lua_State* L) {
    script::PushShared(L, std::make_shared<AISystem>());
    return 1;
}

// The solver is argument 1 because scripts call with a colon, so the script's own arguments start
// at 2. Nothing is returned to the caller; the moves reach the script only through onFind.
int Find(lua_State* L) {
    Args args(L);
    auto& self = args.Self<AISystem>();
    args.Table(2, "rootDataTable");
    int outLocation = args.Int32(3, "outLocation");
    int expect = args.Int32(4, "expect");
    std::optional<script::ScriptTable> owner = args.OptionalTable(5, "owner");
    std::optional<script::ScriptFunction> onFind = args.OptionalFunction(6, "onFind");

    std::vector<long long> words;
    std::string problem;
    if (!glue::ReadIntegers(L, 2, words, problem)) {
        platform::Log::ErrorFormat("AISystem.Find: 棋盘数据无效！！！{0}", {problem});
        words.clear();  // a board without blocks: the script gets the empty table
    }
    AISystem::FindCallback callback;
    if (onFind) {
        // The owner and function handles are captured by value because the callback runs after
        // this call has returned and its stack is gone. Without onFind the callback stays empty
        // and is still passed on.
        callback = [owner, onFind](const Steps& steps) {
            script::ScriptTable table = glue::ResultTable(*onFind, PushSteps, &steps);
            if (owner)
                onFind->Call({*owner, table});
            else
                onFind->Call({table});
        };
    }
    self.Find(std::vector<std::int64_t>(words.begin(), words.end()), outLocation, expect, std::move(callback));
    return 0;
}

int Reset(lua_State* L) {
    Args(L).Self<AISystem>().Reset();
    return 0;
}

const luaL_Reg methods[] = {
    {"Find", Find},
    {"Reset", Reset},
    {nullptr, nullptr},
};

const luaL_Reg statics[] = {
    {"GetInstance", GetInstance},
    {"New", New},
    {nullptr, nullptr},
};

const script::FunctionDoc docs[] = {
    {"GetInstance", "", "AISystem", "The shared sliding-block solver."},
    {"New", "", "AISystem", "A solver of its own."},
    {"Find", "rootDataTable: table, outLocation: integer, expect: integer, owner: table?, onFind: function?", "", "Searches the board on a worker; onFind(owner, steps) in a later frame."},
    {"Reset", "", "", "Forgets a search that has not reported yet."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// Gathers key and value pairs, sorts them by key and keeps the values, so gaps close up: {[5] = 7,
// [2] = 9} gives 9, 7. On failure it sets problem and leaves values as it was.
bool glue::ReadIntegers(lua_State* L, int index, std::vector<long long>& values, std::string& problem) {
    // A relative index such as -1 would point elsewhere once the loop pushes keys and values.
    index = lua_absindex(L, index);
    std::vector<std::pair<lua_Integer, lua_Integer>> entries;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        int isKey = 0, isValue = 0;
        // The type is tested first because lua_tointegerx also converts strings, and "5" must be
        // refused here.
        lua_Integer key = lua_type(L, -2) == LUA_TNUMBER ? lua_tointegerx(L, -2, &isKey) : 0;
        lua_Integer value = lua_type(L, -1) == LUA_TNUMBER ? lua_tointegerx(L, -1, &isValue) : 0;
        if (!isKey || !isValue) {
            problem = !isKey ? std::string("a key of the table is not an integer")
                             : "the value at key " + std::to_string(key) + " is not an integer (" +
                                   luaL_typename(L, -1) + ")";
            // Drops both key and value to restore the stack on the early exit. The normal path
            // pops just the value, since lua_next needs the key to go on.
            lua_pop(L, 2);
            return false;
        }
        entries.emplace_back(key, value);
        lua_pop(L, 1);
    }
    // lua_next visits keys in no fixed order, so the board's order comes from this sort.
    std::sort(entries.begin(), entries.end());
    values.clear();
    for (const auto& entry : entries) values.push_back(entry.second);
    return true;
}

script::ScriptTable glue::ResultTable(const script::ScriptFunction& callback, lua_CFunction push, const void* data) {
    // Pushing the function is a way to learn its Lua state; the function itself isn't needed yet
    // and is popped at once.
    lua_State* S = callback.Push();
    lua_pop(S, 1);
    lua_pushcfunction(S, push);
    // Passes a bare pointer, so data must outlive the protected call. The push function casts it
    // back and must expect exactly that type.
    lua_pushlightuserdata(S, const_cast<void*>(data));
    script::ProtectedCall(S, 1, 1);
    // The handle is taken while the table is still on the stack, before the pop below removes it.
    script::ScriptTable table = script::ScriptTable::FromStack(S, -1);
    lua_pop(S, 1);
    return table;
}

void OpenAISystem(lua_State* L) {
    // The fields go by position: the fourth holds functions called on the class, the fifth values
    // read from it.
    script::RegisterClass<AISystem>(L, script::ClassDef{"AISystem", methods, nullptr, statics, nullptr, docs});
}

void OpenSolvers(lua_State* L) {
    OpenAISystem(L);
    OpenNumberBlockAISystem(L);
}

}  // namespace slidekit::solvers
