// NumberBlockAISystem for scripts:
//   local tiles = NumberBlockAISystem.Instance
//   local layout = tiles:BuildResolvedData(3)      -- table order, see docs/solvers.md
//   tiles:BuildResolvedDataAndFindMinMoves(4)       -- logs the layout and its minimum
//   local node = tiles:FindPerfectSteps({4,1,3,7,2,6,5,8,0}, 100)  -- node.layer, or nil
//   tiles:SetSeed(7)                                -- reproducible layouts
//   tiles:FindMinMovesAsync({4,1,3,7,2,6,5,8,0}, self, function(self, minMoves, steps) ... end)
// steps[k] = {tile = .., from = .., to = ..}, from and to the layout's entries (1 first);
// minMoves nil and steps empty when there is no answer.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/LogConsole.h"
#include "script/LuaBind.h"
#include "solvers/NumberBlockAISystem.h"
#include "solvers/wrap_Solvers.h"

namespace slidekit::solvers {

namespace {

using script::Args;

NumberBlockAISystem& Self(const Args& args) { return args.Self<NumberBlockAISystem>(); }

// Leaves one new table on top of the stack, which callers return or store as a field. Entry i goes
// to key i + 1, and an empty vector gives an empty table.
void PushIntegers(lua_State* L, const std::vector<int>& values) {
    lua_createtable(L, static_cast<int>(values.size()), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        lua_pushinteger(L, values[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

// Registered as a static property, so scripts read it without parentheses, and every read pushes
// the same object.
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

// The tiles of the table at `index` in key order; none, with `problem` set, when
// they are not 32-bit integers.
std::optional<std::vector<int>> ReadTiles(lua_State* L, int index, std::string& problem) {
    std::vector<long long> values;
    // A failed read skips the loop below, so the problem that ReadIntegers reported is kept.
    bool fits = glue::ReadIntegers(L, index, values, problem);
    for (std::size_t i = 0; fits && i < values.size(); ++i)
        if (values[i] < INT32_MIN || values[i] > INT32_MAX) {
            problem = "tile " + std::to_string(values[i]) + " is not a 32-bit integer";
            fits = false;
        }
    if (!fits) return std::nullopt;
    return std::vector<int>(values.begin(), values.end());
}

// Runs the search within the call and returns its node directly, unlike FindMinMovesAsync. The
// script gets nil both for an unreadable table and when the search gives no node; only the first
// is logged here.
int FindPerfectSteps(lua_State* L) {
    Args args(L);
    auto& self = Self(args);
    // Checked before ReadTiles, whose lua_next loop needs a real table at that index.
    args.Table(2, "root");
    int expect = args.Int32(3, "expect");
    std::string problem;
    auto tiles = ReadTiles(L, 2, problem);
    if (!tiles) {
        platform::Log::ErrorFormat("NumberBlockAISystem.FindPerfectSteps: 数字方块数据无效！！！{0}", {problem});
        lua_pushnil(L);
        return 1;
    }
    auto node = self.FindPerfectSteps(*tiles, expect);
    if (!node) {
        lua_pushnil(L);
        return 1;
    }
    // Each lua_setfield pops the value it stores, so the node table is back on top before the next
    // push and sits at -2 after it.
    lua_createtable(L, 0, 4);
    PushIntegers(L, node->data);
    lua_setfield(L, -2, "data");
    lua_pushinteger(L, node->order);
    lua_setfield(L, -2, "order");
    lua_pushinteger(L, node->layer);
    lua_setfield(L, -2, "layer");
    // Passed on as the solver holds it, without the + 1 that PushTileSteps adds to from and to.
    lua_pushinteger(L, node->emptyIndex);
    lua_setfield(L, -2, "emptyIndex");
    return 1;
}

using Answer = NumberBlockAISystem::MinMovesAnswer;

// Runs in a protected call: the answer's steps as the script's step table.
int PushTileSteps(lua_State* L) {
    // The pointer comes from ResultTable and is the answer the callback was given, alive for the
    // length of this call.
    const auto* answer = static_cast<const Answer*>(lua_touserdata(L, 1));
    lua_createtable(L, static_cast<int>(answer->steps.size()), 0);
    for (std::size_t k = 0; k < answer->steps.size(); ++k) {
        const auto& step = answer->steps[k];
        lua_createtable(L, 0, 3);
        lua_pushinteger(L, step.tile);
        lua_setfield(L, -2, "tile");
        // The solver counts cells from 0 and scripts from 1: a tile sliding from cell 7 to cell 8
        // is reported as from = 8, to = 9. The tile number itself isn't shifted.
        lua_pushinteger(L, step.from + 1);
        lua_setfield(L, -2, "from");
        lua_pushinteger(L, step.to + 1);
        lua_setfield(L, -2, "to");
        lua_rawseti(L, -2, static_cast<lua_Integer>(k + 1));
    }
    return 1;
}

// FindMinMovesAsync(layout, owner, onFind), or (layout, onFind) without an owner.
int FindMinMovesAsync(lua_State* L) {
    Args args(L);
    auto& self = Self(args);
    args.Table(2, "layout");
    // A function in the owner's place with nothing after it selects the short form, so (layout, f)
    // takes f from argument 3. In (layout, nil, f) argument 3 isn't a function, so the owner is
    // absent and f is read from argument 4.
    const bool ownerless = lua_isfunction(L, 3) && lua_isnoneornil(L, 4);
    std::optional<script::ScriptTable> owner = ownerless ? std::nullopt : args.OptionalTable(3, "owner");
    std::optional<script::ScriptFunction> onFind = args.OptionalFunction(ownerless ? 3 : 4, "onFind");
    std::string problem;
    std::optional<std::vector<int>> tiles = ReadTiles(L, 2, problem);
    NumberBlockAISystem::MinMovesCallback callback;
    if (onFind) {
        // Owner and function are held by value, since the answer arrives after this call has
        // returned. The answer is borrowed, so the steps table is built from it before the script
        // function is called.
        callback = [owner, onFind](const Answer& answer) {
            script::ScriptTable steps = glue::ResultTable(*onFind, PushTileSteps, &answer);
            script::ScriptValue minMoves;
            // A negative count leaves minMoves unset, which scripts see as nil. Zero passes the
            // test, so a minimum of 0 moves still arrives as the number 0.
            if (answer.minMoves >= 0) minMoves = static_cast<std::int64_t>(answer.minMoves);
            // The owner, when given, comes first, so that a method can serve as onFind with it as
            // self. Without one, minMoves is the first argument.
            if (owner)
                onFind->Call({*owner, minMoves, steps});
            else
                onFind->Call({minMoves, steps});
        };
    }
    // An unreadable layout isn't dropped here: the reason from ReadTiles and the callback both go
    // to the solver. The callback is moved in either branch, so it can't be used afterwards.
    if (tiles)
        self.FindMinMovesAsync(std::move(*tiles), std::move(callback));
    else
        self.RefuseMinMovesAsync(problem, std::move(callback));
    return 0;
}

int SetSeed(lua_State* L) {
    Args args(L);
    // The cast keeps the low 32 bits, so 4294967303 gives the same seed as 7, and -1 becomes
    // 4294967295.
    Self(args).SetSeed(static_cast<std::uint32_t>(args.Integer(2, "seed")));
    return 0;
}

// The row of nulls marks the end of the list, so new entries must go above it; the same holds for
// the two tables below.
const luaL_Reg methods[] = {
    {"BuildResolvedData", BuildResolvedData},
    {"BuildResolvedDataAndFindMinMoves", BuildResolvedDataAndFindMinMoves},
    {"FindPerfectSteps", FindPerfectSteps},
    {"FindMinMovesAsync", FindMinMovesAsync},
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
    {"FindMinMovesAsync", "layout: table, owner: table?, onFind: function?", "",
     "Searches the layout on a worker; onFind(owner, minMoves, steps) in a later frame, steps[k] = {tile, from, to}."},
    {"SetSeed", "seed: integer", "", "Makes the layouts repeatable."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// Instance goes in the static properties slot and the static functions slot stays null, so this
// class offers scripts no New.
void OpenNumberBlockAISystem(lua_State* L) {
    script::RegisterClass<NumberBlockAISystem>(
        L, script::ClassDef{"NumberBlockAISystem", methods, nullptr, nullptr, staticProperties, docs});
}

}  // namespace slidekit::solvers
