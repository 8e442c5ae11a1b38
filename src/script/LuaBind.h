#pragma once
// The host-class binding layer used by every glue file (wrap_*.cpp). Include it
// in .cpp files only.
//
// A host class gets one metatable per environment; its objects reach scripts
// as userdata boxes that know their class, so arguments are type-checked
// (base classes accepted where registered). Every registered C function runs
// behind a guard: a C++ exception it throws becomes a Lua error after the C++
// frames are gone. Glue therefore reports bad arguments by throwing (the Args
// checkers do), never with luaL_error, and calls back into Lua only through
// ProtectedCall.
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "script/ScriptEnv.h"

namespace slidekit::script {

// What the layer knows of one host class, the same in every environment.
struct ClassBinding {
    std::string name;
    const ClassBinding* base = nullptr;
    void* (*toBase)(void*) = nullptr;  // this class's pointer as its base's pointer
};

template <typename T>
ClassBinding& BindingOf() {
    static ClassBinding binding{typeid(T).name()};
    return binding;
}

// How a hand-written function or property reads in the API reference (declared
// functions, script/LuaFamily.h, describe themselves). Types are Lua's names,
// a class name, "T?" for nil allowed and "T[]" for a sequence.
struct FunctionDoc {
    const char* name;
    const char* parameters;  // "assetName: string, onInstantiated: function?"; a method's self not listed
    const char* results;     // "boolean, Component?"; a property: its type; "" for none
    const char* summary;     // one line
};

// The script surface of a class, as null-terminated luaL_Reg arrays (any may be null).
struct ClassDef {
    const char* name;
    const luaL_Reg* methods = nullptr;           // obj:Method(...)
    const luaL_Reg* properties = nullptr;        // obj.prop, read-only: getter(obj)
    const luaL_Reg* statics = nullptr;           // Class.Function(...)
    const luaL_Reg* staticProperties = nullptr;  // Class.prop, read-only: getter()
    const FunctionDoc* docs = nullptr;           // of the hand-written members above, {nullptr} last
};

namespace detail {
void RegisterClass(lua_State* L, ClassBinding& binding, const ClassDef& def, const ClassBinding* base);
// The binding registered for exactly this dynamic type, or null.
const ClassBinding* BindingForType(const std::type_info& type);
void RememberType(const std::type_info& type, const ClassBinding& binding);
// Whether the class is registered in L's environment.
bool IsRegistered(lua_State* L, const ClassBinding& binding);
void* CheckBox(lua_State* L, int index, const ClassBinding& wanted, const char* what);
// Runs f, catching what it throws: returns its result count, or -1 with the
// error message pushed.
int Guarded(lua_State* L, lua_CFunction f);
// The closure every registered function is: upvalue 1 the glue function, upvalue 2
// its qualified name (which Args reads), later upvalues the glue's own.
int Dispatch(lua_State* L);
std::string MetatableName(const std::string& className);
void PushHost(lua_State* L, const HostObject& object);
bool ToHost(lua_State* L, int index, HostObject& out);
template <typename D, typename B>
void* UpCast(void* p) {
    return static_cast<B*>(static_cast<D*>(p));
}
}  // namespace detail

// Makes class T known to scripts under def.name: its metatable, and a global
// table def.name holding the static members. A Base (registered before) lends
// its methods and properties and accepts T objects.
template <typename T, typename Base = void>
void RegisterClass(lua_State* L, const ClassDef& def) {
    ClassBinding& binding = BindingOf<T>();
    binding.name = def.name;
    const ClassBinding* base = nullptr;
    if constexpr (!std::is_void_v<Base>) {
        binding.base = &BindingOf<Base>();
        binding.toBase = &detail::UpCast<T, Base>;
        base = binding.base;
    }
    detail::RememberType(typeid(T), binding);
    detail::RegisterClass(L, binding, def, base);
}

namespace detail {
void AddMethods(lua_State* L, const std::string& className, const luaL_Reg* methods, const FunctionDoc* docs);
// Records how the members of a registered class read in references.
void AddDocs(lua_State* L, const std::string& className, const FunctionDoc* docs);
}
// Adds methods to a class registered before (how the function families extend
// LuaBehaviour). Classes registered earlier with T as their base do not get them.
template <typename T>
void AddMethods(lua_State* L, const luaL_Reg* methods, const FunctionDoc* docs = nullptr) {
    detail::AddMethods(L, BindingOf<T>().name, methods, docs);
}

// Adds one more read-only static property to a registered class table (how a
// subsystem adds its accessor to Modules); `doc` says its type for references.
void AddStaticProperty(lua_State* L, const char* className, const char* name, lua_CFunction getter,
                       const FunctionDoc* doc = nullptr);

// Pushes an object the host keeps alive (a module, a component): Lua does not own it.
template <typename T>
void PushObject(lua_State* L, T* object) {
    PushValue(L, object ? ScriptValue(HostObject{object, &BindingOf<T>(), nullptr}) : ScriptValue());
}
// Pushes an object whose ownership Lua shares.
template <typename T>
void PushShared(lua_State* L, std::shared_ptr<T> object) {
    T* raw = object.get();
    PushValue(L, raw ? ScriptValue(HostObject{raw, &BindingOf<T>(), std::move(object)}) : ScriptValue());
}
// Pushes an object that lives in shared ownership (engine objects): Lua shares it,
// so a destroyed object is never freed under a script. It reaches the script as
// its own class when that is registered (a Component that is a LuaBehaviour
// arrives as a LuaBehaviour), else as a T.
template <typename T>
void PushSharedFromThis(lua_State* L, T* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    auto owner = std::static_pointer_cast<T>(object->shared_from_this());
    if constexpr (std::is_polymorphic_v<T>) {
        if (const ClassBinding* own = detail::BindingForType(typeid(*object)); own && own != &BindingOf<T>() && detail::IsRegistered(L, *own)) {
            void* mostDerived = dynamic_cast<void*>(object);
            PushValue(L, ScriptValue(HostObject{mostDerived, own, std::shared_ptr<void>(owner, mostDerived)}));
            return;
        }
    }
    PushShared(L, std::move(owner));
}
template <typename T>
HostObject MakeHostObject(T* object) {
    return HostObject{object, &BindingOf<T>(), nullptr};
}

// The host object at `index` as a T, or null when it is something else.
template <typename T>
T* ToObject(lua_State* L, int index) {
    return static_cast<T*>(detail::CheckBox(L, index, BindingOf<T>(), nullptr));
}

// A bad argument; the guard turns it into a Lua error at the caller's line.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Argument checkers of the running glue function. Messages name the function
// ("LuaBehaviour.SetText"), the position and the argument:
// "LuaBehaviour.SetText: argument 2 (id) must be an integer, got string".
class Args {
public:
    explicit Args(lua_State* L);

    int Count() const;
    bool IsNil(int index) const;
    const std::string& FunctionName() const { return function; }
    lua_State* State() const { return L; }

    std::int64_t Integer(int index, const char* name) const;
    std::int32_t Int32(int index, const char* name) const;
    double Number(int index, const char* name) const;
    float Float(int index, const char* name) const { return static_cast<float>(Number(index, name)); }
    bool Boolean(int index, const char* name) const;
    std::string String(int index, const char* name) const;
    ScriptTable Table(int index, const char* name) const;
    std::optional<ScriptTable> OptionalTable(int index, const char* name) const;
    ScriptFunction Function(int index, const char* name) const;
    std::optional<ScriptFunction> OptionalFunction(int index, const char* name) const;

    template <typename T>
    T& Self() const {
        return *static_cast<T*>(detail::CheckBox(L, 1, BindingOf<T>(), SelfContext().c_str()));
    }
    template <typename T>
    T* Object(int index, const char* name) const {
        return static_cast<T*>(detail::CheckBox(L, index, BindingOf<T>(), Context(index, name).c_str()));
    }

    [[noreturn]] void Fail(int index, const char* name, const std::string& expected) const;

private:
    std::string Context(int index, const char* name) const;
    std::string SelfContext() const;
    lua_State* L;
    std::string function;
};

}  // namespace slidekit::script
