/*
 * Turns rows describing C++ functions into Lua closures and stores them in global tables or in the
 * methods tables of registered classes. Each closure runs detail::Dispatch and carries three
 * upvalues: Trampoline, its qualified name and a Descriptor. On a call, Trampoline takes the row
 * and argument names from the Descriptor and hands a FamilyCall to the row's invoke. Rows are kept
 * by pointer, so the arrays given to the Register functions must outlive the closures.
 * DeclaredFunction goes the other way, from a closure back to its row.
 */
#include "script/LuaFamily.h"

#include <new>
#include <stdexcept>

#include "script/LuaBehaviour.h"

namespace slidekit::script {

namespace {

constexpr const char* DESCRIPTOR_METATABLE = "slidekit.family.function";

// Upvalue 3 of a declared function's closure: its row and its argument names.
struct Descriptor {
    const FamilyFunction* row;
    std::vector<std::string> names;  // by Lua position - 1
};

// Lua frees the userdata block but knows nothing of the vector inside it, so without this
// destructor call the names would leak.
int DescriptorGc(lua_State* L) {
    static_cast<Descriptor*>(luaL_checkudata(L, 1, DESCRIPTOR_METATABLE))->~Descriptor();
    return 0;
}

// Upvalue 1 of every declared function: runs its row behind the common guard.
int Trampoline(lua_State* L) {
    // lua_upvalueindex refers to the C function Lua is running, so this finds the descriptor only
    // when Dispatch calls Trampoline directly; run through lua_call, Trampoline would have no
    // upvalues of its own.
    auto* descriptor = static_cast<Descriptor*>(lua_touserdata(L, lua_upvalueindex(3)));
    FamilyCall call(L, *descriptor->row, descriptor->names);
    return descriptor->row->invoke(call);
}

// Spaces are dropped wherever they stand and empty pieces are skipped: "id, str" gives id and str,
// and null gives an empty list.
std::vector<std::string> SplitNames(const char* text) {
    std::vector<std::string> names;
    std::string current;
    auto flush = [&] {
        if (!current.empty()) names.push_back(current);
        current.clear();
    };
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == ',')
            flush();
        else if (*c != ' ')
            current += *c;
    }
    flush();
    return names;
}

// Pushes a new descriptor for the row; checks that its names fit its parameters.
void PushDescriptor(lua_State* L, const FamilyFunction& row, const std::string& where) {
    std::vector<std::string> names = SplitNames(row.argumentNames);
    std::size_t parameters = row.parameterTypes().size();
    // parameterTypes counts the leading host but no out parameters. For a function taking a
    // behaviour, an id and a string it returns 3 entries, so 2 names are expected and "id, str"
    // fits.
    std::size_t expected = parameters - (row.leadingHost ? 1 : 0);
    if (names.size() != expected)
        throw std::logic_error(where + row.name + ": " + std::to_string(names.size()) + " argument names for " +
                               std::to_string(expected) + " script arguments");
    // With the host in front, names[i] belongs to Lua position i + 1, which FamilyCall::Name
    // relies on.
    if (row.leadingHost) names.insert(names.begin(), "behaviour");
    void* slot = lua_newuserdatauv(L, sizeof(Descriptor), 0);
    new (slot) Descriptor{&row, std::move(names)};
    // luaL_newmetatable pushes the metatable whether or not it already existed and returns nonzero
    // only when it made it, so the fields are set once per Lua state.
    if (luaL_newmetatable(L, DESCRIPTOR_METATABLE)) {
        lua_pushcfunction(L, DescriptorGc);
        lua_setfield(L, -2, "__gc");
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
}

// With the descriptor on top: pushes the closure named `qualifiedName` over it (the descriptor stays).
void PushClosure(lua_State* L, const std::string& qualifiedName) {
    int descriptor = lua_gettop(L);
    lua_pushcfunction(L, Trampoline);
    lua_pushlstring(L, qualifiedName.data(), qualifiedName.size());
    lua_pushvalue(L, descriptor);
    lua_pushcclosure(L, detail::Dispatch, 3);
}

// Pushes the global table `name`, making it when absent.
void PushGlobalTable(lua_State* L, const char* name) {
    if (lua_getglobal(L, name) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, name);
}

// Pushes the methods table of a registered class.
void PushMethods(lua_State* L, const std::string& className) {
    if (luaL_getmetatable(L, detail::MetatableName(className).c_str()) != LUA_TTABLE) {
        lua_pop(L, 1);
        throw std::logic_error("host class " + className + " is not registered");
    }
    lua_getfield(L, -1, "__methods");
    lua_remove(L, -2);
}

}  // namespace

const char* FamilyCall::Name(int index) const {
    if (index < 1 || static_cast<std::size_t>(index) > names.size()) return "?";
    return names[static_cast<std::size_t>(index) - 1].c_str();
}

// A count of 3 gives "0, 1 or 2" and a count of 1 gives "0".
std::string family::EnumExpectation(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += i == count - 1 ? " or " : ", ";
        text += std::to_string(i);
    }
    return text;
}

std::string family::DestroyedMessage(const FamilyCall& call, int index, const std::string& className) {
    if (index == 1) return call.args.FunctionName() + ": the " + className + " has been destroyed";
    return call.args.FunctionName() + ": argument " + std::to_string(index) + " (" + call.Name(index) +
           ") is a destroyed " + className;
}

namespace {

// Runs `fill` and restores the stack however it ends.
template <typename Fill>
void KeepingTop(lua_State* L, Fill fill) {
    // Only the stack is restored: rows already set stay in their tables when a later one throws.
    int top = lua_gettop(L);
    try {
        fill();
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    lua_settop(L, top);
}

// Sets each row's closure into the table at `table`, named prefix + name, and
// into `methods` (when not 0) named methodPrefix + name.
void SetRows(lua_State* L, int table, const std::string& prefix, int methods, const std::string& methodPrefix,
             std::span<const FamilyFunction> functions) {
    for (const FamilyFunction& row : functions) {
        if (methods && !row.leadingHost) throw std::logic_error(prefix + row.name + ": takes no behaviour first");
        // One descriptor serves both closures, which differ only in the name they carry;
        // PushClosure leaves it on the stack until the pop below.
        PushDescriptor(L, row, prefix);
        PushClosure(L, prefix + row.name);
        lua_setfield(L, table, row.name);
        if (methods) {
            PushClosure(L, methodPrefix + row.name);
            lua_setfield(L, methods, row.name);
        }
        lua_pop(L, 1);
    }
}

}  // namespace

void RegisterFamily(lua_State* L, const char* familyName, std::span<const FamilyFunction> functions) {
    KeepingTop(L, [&] {
        const std::string className = BindingOf<LuaBehaviour>().name;
        PushGlobalTable(L, familyName);
        int table = lua_gettop(L);
        PushMethods(L, className);
        // Both tables are passed as absolute indices because SetRows pushes values above them; on
        // an empty stack they are 1 and 2.
        SetRows(L, table, std::string(familyName) + ".", lua_gettop(L), className + ".", functions);
    });
}

void RegisterStatics(lua_State* L, const char* tableName, std::span<const FamilyFunction> functions) {
    KeepingTop(L, [&] {
        PushGlobalTable(L, tableName);
        SetRows(L, lua_gettop(L), std::string(tableName) + ".", 0, "", functions);
    });
}

void detail::RegisterFamilyMethods(lua_State* L, const std::string& className,
                                   std::span<const FamilyFunction> functions) {
    KeepingTop(L, [&] {
        PushMethods(L, className);
        SetRows(L, lua_gettop(L), className + ".", 0, "", functions);
    });
}

const FamilyFunction* DeclaredFunction(lua_State* L, int index) {
    if (lua_tocfunction(L, index) != detail::Dispatch) return nullptr;
    index = lua_absindex(L, index);
    const FamilyFunction* row = nullptr;
    // Sharing Dispatch is not enough: upvalue 1 must also be Trampoline before upvalue 3 can be
    // taken for a descriptor.
    if (lua_getupvalue(L, index, 1) && lua_tocfunction(L, -1) == Trampoline) {
        lua_pop(L, 1);
        if (lua_getupvalue(L, index, 3)) {
            if (auto* descriptor = static_cast<Descriptor*>(luaL_testudata(L, -1, DESCRIPTOR_METATABLE)))
                row = descriptor->row;
        }
    }
    lua_pop(L, 1);
    return row;
}

}  // namespace slidekit::script
