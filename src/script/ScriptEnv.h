#pragma once
// The host's handles on the one Lua environment: the environment itself, a
// table and a function held by the host. Main thread only.
//
// A handle keeps its Lua value alive (a registry reference) until the handle
// and its copies are gone. Handles may outlive the environment: then they hold
// nothing, and using them raises ScriptError.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/Errors.h"

struct lua_State;

namespace slidekit::script {

class ScriptTable;
class ScriptFunction;
struct LuaState;
struct ClassBinding;

// A Lua error seen from C++: the Lua message, and the traceback where it was raised.
class ScriptError : public core::TracedError {
public:
    using core::TracedError::TracedError;
};

// A host object as a script sees it: a pointer with the binding class that
// knows its methods. `keep` (optional) shares the object's ownership with Lua.
struct HostObject {
    void* pointer = nullptr;
    const ClassBinding* binding = nullptr;
    std::shared_ptr<void> keep;
};

// A value crossing the boundary. Integers are 64-bit both ways; Lua floats are
// doubles; nil is monostate.
using ScriptValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, ScriptTable, ScriptFunction,
                                 HostObject>;
using ScriptValues = std::vector<ScriptValue>;

namespace detail {
// One registry reference; released when the last handle copy goes.
class Ref {
public:
    Ref(std::weak_ptr<LuaState> state, int ref) : state(std::move(state)), ref(ref) {}
    ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    // Pushes the value; throws ScriptError when the environment is gone.
    lua_State* Push() const;
    // Pushes onto L, which must be a thread of the same environment.
    void PushOn(lua_State* L) const;
    std::weak_ptr<LuaState> state;
    int ref;
};
}  // namespace detail

class ScriptHandle {
public:
    // Pushes the referenced value onto the stack of its environment, which it returns.
    lua_State* Push() const;
    void PushOn(lua_State* L) const;
    bool Alive() const;
    // Two handles of the same Lua value compare equal.
    bool SameValue(const ScriptHandle& other) const;

protected:
    ScriptHandle() = default;
    explicit ScriptHandle(std::shared_ptr<detail::Ref> ref) : ref(std::move(ref)) {}
    std::shared_ptr<detail::Ref> ref;
    friend class ScriptEnv;
};

class ScriptTable : public ScriptHandle {
public:
    // Takes the value at `index` of L's stack (which must be a table); the stack is unchanged.
    static ScriptTable FromStack(lua_State* L, int index);

    std::optional<ScriptTable> GetTable(const std::string& key) const;
    std::optional<ScriptFunction> GetFunction(const std::string& key) const;
    // A Lua number narrowed to 32-bit float; 0 when absent or not a number.
    float GetFloat(std::int64_t key) const;
    ScriptValue Get(const std::string& key) const;
    ScriptValue Get(std::int64_t key) const;

    void Set(std::int64_t key, const ScriptValue& value) const;
    void Set(const std::string& key, const ScriptValue& value) const;

    // The Lua length operator (metamethods respected).
    std::int64_t Length() const;

    // Every pair whose key is an integer or a string; values of another type than
    // the key's column (integer, or string) are skipped. A sequence 1..n comes in
    // ascending order, then the other keys in table order.
    void ForEach(const std::function<void(std::int64_t, std::int64_t)>& onInteger,
                 const std::function<void(const std::string&, const std::string&)>& onString) const;

private:
    using ScriptHandle::ScriptHandle;
    friend class ScriptEnv;
    friend class ScriptFunction;
};

class ScriptFunction : public ScriptHandle {
public:
    static ScriptFunction FromStack(lua_State* L, int index);

    // Calls through a protected call; a Lua error comes back as ScriptError.
    ScriptValues Call(const ScriptValues& args = {}) const;

private:
    using ScriptHandle::ScriptHandle;
    // The profiler's name of the function ("file:key", or "file:line" when not
    // taken from a table), made on the first profiled call.
    const char* TraceName(lua_State* L) const;
    const char* traceKey = nullptr;  // the table key it was read from, while profiling
    mutable const char* traceName = nullptr;
    friend class ScriptEnv;
    friend class ScriptTable;
};

// The one environment. Standard libraries are open; `print` writes an info line
// to the log console.
class ScriptEnv {
public:
    // Returns the chunk's bytes, or none when the loader has no such module. It may
    // replace `name`; the new text names the chunk.
    using ModuleLoader = std::function<std::optional<std::string>(std::string& name)>;

    ScriptEnv();
    ~ScriptEnv();
    ScriptEnv(const ScriptEnv&) = delete;
    ScriptEnv& operator=(const ScriptEnv&) = delete;

    // Consulted by `require` after package.preload, in the order added; `require`
    // searches no files.
    void AddLoader(ModuleLoader loader);

    // Compiles and runs `chunk` named `chunkName`; returns what it returns.
    ScriptValues DoString(const std::string& chunk, const std::string& chunkName = "chunk");

    ScriptTable Global() const;
    ScriptTable NewTable() const;

    lua_State* State() const;

    // Bytes the allocators of all live environments hold (main thread).
    static std::size_t MemoryInUse();

private:
    std::shared_ptr<LuaState> state;
};

// Stack helpers for glue code: the conversion rules both ways.
void PushValue(lua_State* L, const ScriptValue& value);
ScriptValue ToValue(lua_State* L, int index);

// Runs the function below `nargs` arguments on the stack through a protected call
// with the traceback handler; leaves `nresults` results (LUA_MULTRET allowed), or
// throws ScriptError with the stack restored.
void ProtectedCall(lua_State* L, int nargs, int nresults);

}  // namespace slidekit::script
