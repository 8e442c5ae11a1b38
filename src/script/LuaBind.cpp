/*
 * Builds the Lua side of host classes and converts between boxed host objects and C++ pointers.
 * Registration makes a metatable per class, whose closures share the method and getter tables with
 * later additions. Script calls to glue enter through Dispatch, which runs the function under
 * Guarded and raises a caught exception as a Lua error after unwinding. PushHost wraps an object
 * in a Box; ToHost and CheckBox unwrap it, the latter climbing the base chain. Type bindings are
 * shared by the whole process but metatables belong to one Lua state, so a base must be registered
 * there before its derived class.
 */
#include "script/LuaBind.h"

#include <new>
#include <typeindex>
#include <unordered_map>

namespace slidekit::script {

namespace {

// The userdata of a host object.
struct Box {
    // Null once released; the binding stays, so messages can still name the class.
    void* pointer;
    const ClassBinding* binding;
    // The box's share in the object; empty when the host alone keeps it alive.
    std::shared_ptr<void> keep;
};


// Raises the message on top of the stack as an error at the Lua caller's line.
int RaiseAtCaller(lua_State* L) {
    // Level 1 is the function that called the running one. Its position prefix is pushed above the
    // message, moved below it and joined to it.
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

// Dispatch takes the glue function from upvalue 1 and Args the name from upvalue 2, so the push
// order must match both.
void PushDispatch(lua_State* L, lua_CFunction f, const std::string& qualifiedName) {
    lua_pushcfunction(L, f);
    lua_pushlstring(L, qualifiedName.data(), qualifiedName.size());
    lua_pushcclosure(L, detail::Dispatch, 2);
}

// Fills the table on top with dispatchers of `regs`.
void SetFunctions(lua_State* L, const luaL_Reg* regs, const std::string& prefix) {
    // A null array adds nothing. The prefix goes only into the name used in messages; the table
    // key is the bare name.
    for (; regs && regs->name; ++regs) {
        PushDispatch(L, regs->func, prefix + regs->name);
        lua_setfield(L, -2, regs->name);
    }
}

// Callers test this before casting to Box, because userdata without the raw key "__binding" is not
// laid out as one and gives null here.
const ClassBinding* BindingAt(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    lua_pushliteral(L, "__binding");
    lua_rawget(L, -2);
    auto* binding = static_cast<const ClassBinding*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return binding;
}

std::string TypeNameAt(lua_State* L, int index) {
    if (lua_isnone(L, index)) return "no value";
    if (BindingAt(L, index)) {
        auto* box = static_cast<Box*>(lua_touserdata(L, index));
        return box->pointer ? box->binding->name : "released " + box->binding->name;
    }
    return luaL_typename(L, index);
}

// __index of instances: upvalue 1 methods, upvalue 2 property getters.
int InstanceIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    // Methods win over properties of the same name.
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    // The nil stays on the stack as the result, so an unknown field reads as nil instead of
    // raising.
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TNIL) return 1;
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// __newindex of instances: upvalue 1 class name, upvalue 2 property getters.
int InstanceNewIndex(lua_State* L) {
    // Instances take no script fields, so both paths end in an error; the getter table only
    // decides which message.
    const char* className = lua_tostring(L, lua_upvalueindex(1));
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL)
        return luaL_error(L, "%s.%s is read-only", className, luaL_tolstring(L, 2, nullptr));
    return luaL_error(L, "%s has no field '%s' to set", className, luaL_tolstring(L, 2, nullptr));
}

// __index and __newindex of class tables: upvalue 1 static property getters.
int StaticIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    // Lua calls __index only for keys the class table lacks, so a static function hides a static
    // property of the same name.
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TNIL) return 1;
    lua_call(L, 0, 1);
    return 1;
}
// Upvalue 2 of __newindex is the class name.
int StaticNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL)
        return luaL_error(L, "%s.%s is read-only", lua_tostring(L, lua_upvalueindex(2)), luaL_tolstring(L, 2, nullptr));
    // Drops the nil left by the lookup, so key and value are on top. The raw set then stores into
    // the class table without re-entering this __newindex.
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 0;
}

// Scripts can reach the metatable (getmetatable, debug.getmetatable) and call
// __gc themselves: only a live box is let go, and it stays behind empty, so a
// later use is an argument error instead of a use after free.
int BoxGc(lua_State* L) {
    if (!BindingAt(L, 1)) return 0;
    auto* box = static_cast<Box*>(lua_touserdata(L, 1));
    if (!box->pointer) return 0;
    // Moving out leaves an empty shared_ptr, so the Box needs no destructor call, and a repeated
    // __gc finds the null pointer and returns.
    std::shared_ptr<void> keep = std::move(box->keep);
    box->pointer = nullptr;
    return 0;  // `keep` lets go of the object here, after the box is emptied
}

int BoxEq(lua_State* L) {
    auto* a = BindingAt(L, 1) ? static_cast<Box*>(lua_touserdata(L, 1)) : nullptr;
    auto* b = BindingAt(L, 2) ? static_cast<Box*>(lua_touserdata(L, 2)) : nullptr;
    // Each push makes a new userdata, so equality goes by host address. Two different released
    // boxes are unequal. Table keys still differ per box, since Lua does not consult __eq for
    // them.
    lua_pushboolean(L, a && b && a->pointer && a->pointer == b->pointer);
    return 1;
}

int BoxToString(lua_State* L) {
    if (!BindingAt(L, 1)) return luaL_tolstring(L, 1, nullptr), 1;
    auto* box = static_cast<Box*>(lua_touserdata(L, 1));
    if (!box->pointer) return lua_pushfstring(L, "%s: released", box->binding->name.c_str()), 1;
    lua_pushfstring(L, "%s: %p", box->binding->name.c_str(), box->pointer);
    return 1;
}

// Copies the entries of table `from` (absolute index) into the table on top.
void CopyInto(lua_State* L, int from) {
    lua_pushnil(L);
    while (lua_next(L, from) != 0) {
        // lua_next needs its key left in place, so the key is doubled: [dest, key, value] becomes
        // [dest, key, key, value], and the raw set consumes the upper two.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
}

}  // namespace

std::string detail::MetatableName(const std::string& className) { return "slidekit.class." + className; }

// Every registered function runs through here.
int detail::Dispatch(lua_State* L) {
    // The glue function is called directly, not through Lua, so it sees this closure's arguments
    // and upvalues as its own.
    lua_CFunction f = lua_tocfunction(L, lua_upvalueindex(1));
    int n = detail::Guarded(L, f);
    // The catch block has ended by now and the glue's C++ frames are unwound, so lua_error can
    // jump out without skipping a destructor.
    if (n < 0) return RaiseAtCaller(L);
    return n;
}

namespace {
std::unordered_map<std::type_index, const ClassBinding*>& TypeBindings() {
    static std::unordered_map<std::type_index, const ClassBinding*> bindings;
    return bindings;
}
}  // namespace

const ClassBinding* detail::BindingForType(const std::type_info& type) {
    auto it = TypeBindings().find(std::type_index(type));
    return it == TypeBindings().end() ? nullptr : it->second;
}

// A type known to the process may still lack a metatable in this environment, so the registry is
// asked. A missing entry pushes nil, so one pop is right either way.
bool detail::IsRegistered(lua_State* L, const ClassBinding& binding) {
    bool registered = luaL_getmetatable(L, detail::MetatableName(binding.name).c_str()) == LUA_TTABLE;
    lua_pop(L, 1);
    return registered;
}

void detail::RememberType(const std::type_info& type, const ClassBinding& binding) {
    // Only the address is kept, so the binding must outlive the map's use; registering a type
    // again replaces its entry.
    TypeBindings()[std::type_index(type)] = &binding;
}

// A result count is zero or more, which leaves -1 free to mean failure. Values f pushed before
// throwing stay below the message.
int detail::Guarded(lua_State* L, lua_CFunction f) {
    try {
        return f(L);
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
    } catch (...) {
        lua_pushliteral(L, "unknown host error");
    }
    return -1;
}

// Base members are copied in first, so the class's own functions of the same name replace them.
// Static members are not inherited.
void detail::RegisterClass(lua_State* L, ClassBinding& binding, const ClassDef& def, const ClassBinding* base) {
    const std::string prefix = std::string(def.name) + ".";
    int top = lua_gettop(L);

    lua_newtable(L);  // methods
    int methods = lua_gettop(L);
    lua_newtable(L);  // property getters
    int properties = lua_gettop(L);
    if (base) {
        if (luaL_getmetatable(L, detail::MetatableName(base->name).c_str()) != LUA_TTABLE)
            throw std::logic_error("host class " + binding.name + ": base class " + base->name +
                                   " is not registered");
        int baseMeta = lua_gettop(L);
        lua_getfield(L, baseMeta, "__methods");
        int baseMethods = lua_gettop(L);
        lua_pushvalue(L, methods);
        CopyInto(L, baseMethods);
        // Keeps the base metatable for the second lookup; the pop of three below removes it too.
        // From an empty stack, methods is 1, properties 2 and the base metatable 3, while slots 4
        // and 5 are used and freed twice.
        lua_pop(L, 2);
        lua_getfield(L, baseMeta, "__properties");
        int baseProperties = lua_gettop(L);
        lua_pushvalue(L, properties);
        CopyInto(L, baseProperties);
        lua_pop(L, 3);
    }
    lua_pushvalue(L, methods);
    SetFunctions(L, def.methods, prefix);
    lua_pop(L, 1);
    lua_pushvalue(L, properties);
    SetFunctions(L, def.properties, prefix);
    lua_pop(L, 1);

    // If the name is already registered, the existing metatable comes back and its fields are
    // overwritten.
    luaL_newmetatable(L, detail::MetatableName(binding.name).c_str());
    int meta = lua_gettop(L);
    // luaL_newmetatable stored the prefixed registry key here; this replaces it with the plain
    // class name.
    lua_pushstring(L, def.name);
    lua_setfield(L, meta, "__name");
    // Stored by address, so the binding must outlive the environment. BindingAt recognises a box
    // by this key.
    lua_pushlightuserdata(L, &binding);
    lua_setfield(L, meta, "__binding");
    // The same table also becomes an upvalue of InstanceIndex, so a method that AddMethods writes
    // here later is visible on objects already pushed.
    lua_pushvalue(L, methods);
    lua_setfield(L, meta, "__methods");
    lua_pushvalue(L, properties);
    lua_setfield(L, meta, "__properties");
    lua_pushvalue(L, methods);
    lua_pushvalue(L, properties);
    lua_pushcclosure(L, InstanceIndex, 2);
    lua_setfield(L, meta, "__index");
    lua_pushstring(L, def.name);
    lua_pushvalue(L, properties);
    lua_pushcclosure(L, InstanceNewIndex, 2);
    lua_setfield(L, meta, "__newindex");
    lua_pushcfunction(L, BoxGc);
    lua_setfield(L, meta, "__gc");
    lua_pushcfunction(L, BoxEq);
    lua_setfield(L, meta, "__eq");
    lua_pushcfunction(L, BoxToString);
    lua_setfield(L, meta, "__tostring");

    // The class table: static functions, and static properties behind a metatable.
    lua_newtable(L);
    SetFunctions(L, def.statics, prefix);
    lua_newtable(L);  // its metatable
    lua_newtable(L);  // static getters
    SetFunctions(L, def.staticProperties, prefix);
    // Each closure consumes one reference to the getters: the copy goes to __index, the original
    // to __newindex. Both see one table, so a getter added later is readable and also protected
    // from assignment.
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, StaticIndex, 1);
    lua_setfield(L, -3, "__index");
    lua_pushstring(L, def.name);
    lua_pushcclosure(L, StaticNewIndex, 2);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_setglobal(L, def.name);

    lua_settop(L, top);
    AddDocs(L, binding.name, def.docs);
}

void detail::AddMethods(lua_State* L, const std::string& className, const luaL_Reg* methods,
                        const FunctionDoc* docs) {
    int top = lua_gettop(L);
    if (luaL_getmetatable(L, detail::MetatableName(className).c_str()) != LUA_TTABLE) {
        lua_settop(L, top);
        throw std::logic_error("host class " + className + " is not registered");
    }
    lua_getfield(L, -1, "__methods");
    SetFunctions(L, methods, className + ".");
    lua_settop(L, top);
    AddDocs(L, className, docs);
}

namespace {

// Pushes the docs table of a registered class, making it when absent.
void PushDocs(lua_State* L, const std::string& className) {
    if (luaL_getmetatable(L, detail::MetatableName(className).c_str()) != LUA_TTABLE) {
        lua_pop(L, 1);
        throw std::logic_error("host class " + className + " is not registered");
    }
    // When the table is absent, one reference is stored in the metatable and one stays on the
    // stack; removing the metatable below leaves just the docs table.
    if (lua_getfield(L, -1, "__docs") != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, "__docs");
    }
    lua_remove(L, -2);
}

}  // namespace

void detail::AddDocs(lua_State* L, const std::string& className, const FunctionDoc* docs) {
    if (!docs) return;
    int top = lua_gettop(L);
    PushDocs(L, className);
    for (; docs->name; ++docs) {
        // The entry is stored by address, so the docs array must live as long as the environment.
        // One table serves every kind of member, so a later entry of the same name replaces the
        // earlier one.
        lua_pushlightuserdata(L, const_cast<FunctionDoc*>(docs));
        lua_setfield(L, -2, docs->name);
    }
    lua_settop(L, top);
}

void AddStaticProperty(lua_State* L, const char* className, const char* name, lua_CFunction getter,
                       const FunctionDoc* doc) {
    int top = lua_gettop(L);
    // RegisterClass gives its class tables a metatable, so a global table without one is not a
    // registered class.
    if (lua_getglobal(L, className) != LUA_TTABLE || !lua_getmetatable(L, -1)) {
        lua_settop(L, top);
        throw std::logic_error(std::string("host class ") + className + " is not registered");
    }
    lua_getfield(L, -1, "__index");
    // The getters are reachable only as an upvalue of the StaticIndex closure, so this index
    // depends on how RegisterClass builds it.
    lua_getupvalue(L, -1, 1);  // the getters table
    PushDispatch(L, getter, std::string(className) + "." + name);
    lua_setfield(L, -2, name);
    lua_settop(L, top);
    if (doc) {
        PushDocs(L, className);
        lua_pushlightuserdata(L, const_cast<FunctionDoc*>(doc));
        lua_setfield(L, -2, name);
        lua_settop(L, top);
    }
}

void detail::PushHost(lua_State* L, const HostObject& object) {
    if (!object.pointer) {
        lua_pushnil(L);
        return;
    }
    if (!object.binding) throw std::logic_error("a host object without its class cannot reach a script");
    if (luaL_getmetatable(L, detail::MetatableName(object.binding->name).c_str()) != LUA_TTABLE) {
        lua_pop(L, 1);
        throw std::logic_error("host class " + object.binding->name + " is not registered with the script environment");
    }
    void* slot = lua_newuserdatauv(L, sizeof(Box), 0);
    // The box is constructed before the metatable with __gc is attached, so the collector cannot
    // finalize raw memory.
    new (slot) Box{object.pointer, object.binding, object.keep};
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
}

// On false, `out` is left as it was.
bool detail::ToHost(lua_State* L, int index, HostObject& out) {
    if (!BindingAt(L, index)) return false;
    auto* box = static_cast<Box*>(lua_touserdata(L, index));
    if (!box->pointer) return false;  // released: reads as nil
    out = HostObject{box->pointer, box->binding, box->keep};
    return true;
}

// Bindings are compared by address, and the pointer is converted at each step up because a base
// part may sit at another address. For a box of D wanted as its base B, the first round converts
// the pointer and the second returns it. A link without a converter ends the search. On a mismatch
// a null `what` gives null; otherwise it throws.
void* detail::CheckBox(lua_State* L, int index, const ClassBinding& wanted, const char* what) {
    if (BindingAt(L, index)) {
        auto* box = static_cast<Box*>(lua_touserdata(L, index));
        void* pointer = box->pointer;
        for (const ClassBinding* c = pointer ? box->binding : nullptr; c; c = c->base) {
            if (c == &wanted) return pointer;
            if (!c->toBase) break;
            pointer = c->toBase(pointer);
        }
    }
    if (!what) return nullptr;
    throw ArgumentError(std::string(what) + " must be a " + wanted.name + ", got " + TypeNameAt(L, index));
}

// Upvalue 2 belongs to the running Dispatch closure, so an Args must be built inside a glue
// function that Dispatch called.
Args::Args(lua_State* L) : L(L) {
    const char* name = lua_tostring(L, lua_upvalueindex(2));
    function = name ? name : "?";
}

int Args::Count() const { return lua_gettop(L); }
bool Args::IsNil(int index) const { return lua_isnoneornil(L, index); }

std::string Args::Context(int index, const char* name) const {
    return function + ": argument " + std::to_string(index) + " (" + name + ")";
}

std::string Args::SelfContext() const {
    return Context(1, "self");
}

void Args::Fail(int index, const char* name, const std::string& expected) const {
    throw ArgumentError(Context(index, name) + " must be " + expected + ", got " + TypeNameAt(L, index));
}

std::int64_t Args::Integer(int index, const char* name) const {
    int ok = 0;
    // lua_tointegerx would also convert a string such as "5", so the type is tested first. 3.0
    // passes as 3, while 3.5 leaves `ok` at zero.
    lua_Integer v = lua_type(L, index) == LUA_TNUMBER ? lua_tointegerx(L, index, &ok) : 0;
    if (!ok) Fail(index, name, lua_type(L, index) == LUA_TNUMBER ? "an integer (not a fraction)" : "an integer");
    return v;
}

std::int32_t Args::Int32(int index, const char* name) const {
    std::int64_t v = Integer(index, name);
    // Tested before narrowing, so 2147483648 fails instead of changing value.
    if (v < INT32_MIN || v > INT32_MAX) Fail(index, name, "a 32-bit integer");
    return static_cast<std::int32_t>(v);
}

double Args::Number(int index, const char* name) const {
    if (lua_type(L, index) != LUA_TNUMBER) Fail(index, name, "a number");
    return lua_tonumber(L, index);
}

bool Args::Boolean(int index, const char* name) const {
    // Lua's truthiness does not apply: nil, 0 and a missing argument all fail.
    if (lua_type(L, index) != LUA_TBOOLEAN) Fail(index, name, "a boolean");
    return lua_toboolean(L, index) != 0;
}

std::string Args::String(int index, const char* name) const {
    // lua_tolstring would turn a number into a string in place, so numbers are refused first.
    // Copying by length keeps embedded zero bytes.
    if (lua_type(L, index) != LUA_TSTRING) Fail(index, name, "a string");
    std::size_t length = 0;
    const char* s = lua_tolstring(L, index, &length);
    return std::string(s, length);
}

ScriptTable Args::Table(int index, const char* name) const {
    if (!lua_istable(L, index)) Fail(index, name, "a table");
    return ScriptTable::FromStack(L, index);
}

std::optional<ScriptTable> Args::OptionalTable(int index, const char* name) const {
    // Only nil or a missing argument counts as absent; false or another type goes on to Table and
    // fails there.
    if (lua_isnoneornil(L, index)) return std::nullopt;
    return Table(index, name);
}

ScriptFunction Args::Function(int index, const char* name) const {
    // Accepts Lua and C functions, but not a table that is callable through __call.
    if (!lua_isfunction(L, index)) Fail(index, name, "a function");
    return ScriptFunction::FromStack(L, index);
}

std::optional<ScriptFunction> Args::OptionalFunction(int index, const char* name) const {
    if (lua_isnoneornil(L, index)) return std::nullopt;
    return Function(index, name);
}

}  // namespace slidekit::script
