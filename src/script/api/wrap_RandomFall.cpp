// RandomFall for scripts:
//   RandomFall.Play(behaviour, function(owner) ... end, self)  -- called with self
//   RandomFall.Play(behaviour, function() ... end)             -- called with nothing
#include "script/LuaBind.h"
#include "script/api/RandomFall.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

namespace {

// Argument 1 must be a LuaBehaviour; the callback and the owner table are read as optional, so a
// script may stop after the behaviour.
int Play(lua_State* L) {
    Args args(L);
    auto* behaviour = args.Object<LuaBehaviour>(1, "behaviour");
    // A script can still hold the behaviour after it is destroyed, so the flag is tested before
    // the object is handed on.
    if (behaviour->IsDestroyed()) throw ArgumentError(args.FunctionName() + ": the LuaBehaviour has been destroyed");
    RandomFall::Play(*behaviour, args.OptionalFunction(2, "OnComplate"), args.OptionalTable(3, "functionOwner"));
    return 0;
}

const luaL_Reg statics[] = {
    {"Play", Play},
    {nullptr, nullptr},
};

const FunctionDoc docs[] = {
    {"Play", "behaviour: LuaBehaviour, OnComplate: function?, functionOwner: table?", "", "Makes the behaviour's object jump and fall away; then OnComplate([functionOwner])."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// Play sits in the statics slot, so scripts call it with a dot and no self.
void OpenRandomFall(lua_State* L) { RegisterClass<RandomFall>(L, ClassDef{"RandomFall", nullptr, nullptr, statics, nullptr, docs}); }

}  // namespace slidekit::script
