// Type: the column type names, read-only (Type.Int, Type.String, Type.Float, Type.Bool).
#include "persistence/Type.h"
#include "persistence/wrap_Persistence.h"
#include "script/LuaBind.h"

namespace slidekit::persistence {

namespace {

// An empty tag for registration; scripts use only the class's static properties and make no
// instance.
struct TypeClass {};

int Int(lua_State* L) {
    lua_pushstring(L, Type::Int);
    return 1;
}
int String(lua_State* L) {
    lua_pushstring(L, Type::String);
    return 1;
}
int Float(lua_State* L) {
    lua_pushstring(L, Type::Float);
    return 1;
}
int Bool(lua_State* L) {
    lua_pushstring(L, Type::Bool);
    return 1;
}

// Each name is backed by a getter that pushes the C++ constant, so Type.h stays the one place
// where the column type texts are set.
const luaL_Reg staticProperties[] = {
    {"Int", Int}, {"String", String}, {"Float", Float}, {"Bool", Bool}, {nullptr, nullptr},
};

}  // namespace

void OpenType(lua_State* L) {
    script::RegisterClass<TypeClass>(L, script::ClassDef{"Type", nullptr, nullptr, nullptr, staticProperties});
}

}  // namespace slidekit::persistence
