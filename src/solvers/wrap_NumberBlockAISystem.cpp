// NumberBlockAISystem for scripts:
//   local tiles = NumberBlockAISystem.Instance
//   local layout = tiles:BuildResolvedData(3)      -- table order, see docs/solvers.md
//   tiles:BuildResolvedDataAndFindMinMoves(4)       -- logs the layout and its minimum
//   local node = tiles:FindPerfectSteps({4,1,3,7,2,6,5,8,0}, 100)  -- node.layer, or nil
//   tiles:SetSeed(7)                                -- reproducible layouts
#include <string>
#include <vector>

#include "platform/LogConsole.h"
#include "script/LuaBind.h"
#include "solvers/NumberBlockAISystem.h"
#include "solvers/wrap_Solvers.h"

namespace slidekit::solvers {

namespace {

using script::Args;

NumberBlockAISystem& Self(const Args& args) { return args.Self<NumberBlockAISystem>(); }

void PushIntegers(lua_State* L, const std::vector<int>& values) {
    lua_createtable(L, static_cast<int>(values.size()), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        lua_pushinteger(L, values[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

int Instance(lua_State* L) {
    script::PushObject(L, &NumberBlockAISystem::Instance());
    return 1;
}

int BuildResolvedData(lua_State* L) {
    Args args(L);
    PushIntegers(L, Self(args).BuildResolvedData(args.Int32(2, "order")));
    return 1;
}

int BuildResolvedDataAndFindMinMoves(lua_State* L) {
    Args args(L);
    Self(args).BuildResolvedDataAndFindMinMoves(args.Int32(2, "order"));
    return 0;
}

int FindPerfectSteps(lua_State* L) {
    Args args(L);
    auto& self = Self(args);
    args.Table(2, "root");
    int expect = args.Int32(3, "expect");
    std::vector<long long> values;
    std::string problem;
    bool fits = glue::ReadIntegers(L, 2, values, problem);
    for (std::size_t i = 0; fits && i < values.size(); ++i)
        if (values[i] < INT32_MIN || values[i] > INT32_MAX) {
            problem = "tile " + std::to_string(values[i]) + " is not a 32-bit integer";
            fits = false;
        }
    if (!fits) {
        platform::Log::ErrorFormat("NumberBlockAISystem.FindPerfectSteps: 数字方块数据无效！！！{0}", {problem});
        lua_pushnil(L);
        return 1;
    }
    auto node = self.FindPerfectSteps(std::vector<int>(values.begin(), values.end()), expect);
    if (!node) {
        lua_pushnil(L);
        return 1;
    }
    lua_createtable(L, 0, 4);
    PushIntegers(L, node->data);
    lua_setfield(L, -2, "data");
    lua_pushinteger(L, node->order);
    lua_setfield(L, -2, "order");
    lua_pushinteger(L, node->layer);
    lua_setfield(L, -2, "layer");
    lua_pushinteger(L, node->emptyIndex);
    lua_setfield(L, -2, "emptyIndex");
    return 1;
}

int SetSeed(lua_State* L) {
    Args args(L);
    Self(args).SetSeed(static_cast<std::uint32_t>(args.Integer(2, "seed")));
    return 0;
}

const luaL_Reg methods[] = {
    {"BuildResolvedData", BuildResolvedData},
    {"BuildResolvedDataAndFindMinMoves", BuildResolvedDataAndFindMinMoves},
    {"FindPerfectSteps", FindPerfectSteps},
    {"SetSeed", SetSeed},
    {nullptr, nullptr},
};

const luaL_Reg staticProperties[] = {
    {"Instance", Instance},
    {nullptr, nullptr},
};

const script::FunctionDoc docs[] = {
    {"Instance", "", "NumberBlockAISystem", "The number-tile generator and solver."},
    {"BuildResolvedData", "order: integer", "integer[]", "A random solvable layout of that order."},
    {"BuildResolvedDataAndFindMinMoves", "order: integer", "", "A layout and its minimum number of moves, logged."},
    {"FindPerfectSteps", "root: table, expect: integer", "table?", "The solved node {order, layer, emptyIndex, ...}, or nil."},
    {"SetSeed", "seed: integer", "", "Makes the layouts repeatable."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void OpenNumberBlockAISystem(lua_State* L) {
    script::RegisterClass<NumberBlockAISystem>(
        L, script::ClassDef{"NumberBlockAISystem", methods, nullptr, nullptr, staticProperties, docs});
}

}  // namespace slidekit::solvers
