#include "script/ScriptEnv.h"

#include <lua.hpp>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/FrameProfiler.h"
#include "platform/LogConsole.h"
#include "script/LuaBind.h"
#include "script/GlueList.h"
#include "script/ScriptLimits.h"

namespace slidekit::script {

namespace {
// Registry slot where the message handler leaves the traceback of the last error.
constexpr const char* TRACEBACK_KEY = "slidekit.traceback";
// The chunk name DoString gives by default, the host's "require 'Main'" among them.
constexpr const char* HOST_CHUNK = "chunk";
}  // namespace

// The environment's state, shared by the environment; handles watch it weakly.
// What the allocator of one environment holds, against ScriptLimits::MemoryLimit.
struct MemoryBudget {
    // Sum of the live block sizes, kept by BudgetAlloc alone.
    std::size_t used = 0;
    std::size_t limit = 0;  // 0: none
};

namespace {
// The budgets of the live environments, for the memory figures of a run.
std::mutex budgetsLock;  // guards budgets
std::vector<const MemoryBudget*> budgets;
}  // namespace

struct LuaState {
    LuaState() {
        std::lock_guard guard(budgetsLock);
        budgets.push_back(&memory);
    }
    MemoryBudget memory;  // declared first: lua_close still frees through it
    lua_State* L = nullptr;
    bool watchdogExpired = false;  // the watchdog hook runs at every instruction
    std::weak_ptr<LuaState> self;  // what handles hold
    std::vector<ScriptEnv::ModuleLoader> loaders;
    ~LuaState() {
        if (L) lua_close(L);
        std::lock_guard guard(budgetsLock);
        std::erase(budgets, &memory);
    }
};

namespace {

// Lua's allocator contract: nsize 0 frees; with no block, osize is not a size.
void* BudgetAlloc(void* ud, void* block, std::size_t osize, std::size_t nsize) {
    // Only growth can be refused, since Lua relies on shrinking to succeed. With limit 1000 and
    // used 900, growing a block from 100 to 200 gives exactly 1000 and passes; growing it to 250
    // gives 1050 and returns null. Lua then collects garbage and retries before it raises its
    // memory error.
    auto* budget = static_cast<MemoryBudget*>(ud);
    std::size_t old = block ? osize : 0;
    if (nsize == 0) {
        std::free(block);
        budget->used -= old;
        return nullptr;
    }
    if (budget->limit && nsize > old && budget->used - old + nsize > budget->limit) return nullptr;
    void* resized = std::realloc(block, nsize);
    // A failed realloc leaves the old block valid, so the count must stay as it was.
    if (resized) budget->used = budget->used - old + nsize;
    return resized;
}

// Reached when an error is raised with no protected call around it. lua_tostring yields null for
// an error object that is neither a string nor a number.
int Panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "slidekit: unprotected error in the script environment: %s\n",
                 message ? message : "(error object is not a string)");
    return 0;  // Lua aborts
}

// The constructor fills this slot for the main thread, and Lua copies it into each new coroutine,
// so the lookup works on whichever thread a callback receives.
LuaState* StateOf(lua_State* L) {
    return *static_cast<LuaState**>(lua_getextraspace(L));
}

// Every few thousand instructions while the watchdog is armed: a script past its
// time ends with an error at the line it was running.
constexpr int WATCHDOG_INSTRUCTIONS = 10'000;

// Switches between two hook rates: every 10,000 instructions normally, every single one after
// expiry. `watchdogExpired` records which rate is set, so lua_sethook is called on a change and
// not on each visit. Once ScriptLimits is armed again or disarmed, the next visit restores the
// slow rate.
void WatchdogHook(lua_State* L, lua_Debug*) {
    bool& expired = StateOf(L)->watchdogExpired;
    if (!ScriptLimits::Expired()) {
        if (expired) lua_sethook(L, WatchdogHook, LUA_MASKCOUNT, WATCHDOG_INSTRUCTIONS), expired = false;
        return;
    }
    // From now on every instruction raises the error again, so a script that catches
    // it still ends at the first instruction outside its pcall.
    if (!expired) lua_sethook(L, WatchdogHook, LUA_MASKCOUNT, 1), expired = true;
    // No C++ object may be alive here: lua_error does not return through this frame.
    char seconds[32];
    // The timeout is turned into fractional seconds: 1500 ms prints as 1.5.
    std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(ScriptLimits::Timeout()).count());
    lua_Debug here;
    // Level 0 is the function the hook interrupted, as a hook has no call level of its own.
    // currentline is not positive when the function carries no line information, and the message
    // then omits the place.
    if (lua_getstack(L, 0, &here) && lua_getinfo(L, "Sl", &here) && here.currentline > 0)
        lua_pushfstring(L, "%s:%d: scripts ran longer than %s s (the frame timeout)", here.short_src, here.currentline,
                        seconds);
    else
        lua_pushfstring(L, "scripts ran longer than %s s (the frame timeout)", seconds);
    lua_error(L);
}

// Replaces the function on top by the name it has in a loaded module
// ("game.Board.Check", or "Outer" for a global) and returns true; false, and
// the stack as it was, when it has none.
bool PushGlobalName(lua_State* L) {
    int function = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    int loaded = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, loaded)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TTABLE) {
            int module = lua_gettop(L);
            lua_pushnil(L);
            while (lua_next(L, module)) {
                if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, function)) {
                    const char* moduleName = lua_tostring(L, -4);
                    if (std::strcmp(moduleName, LUA_GNAME) == 0)
                        lua_pushstring(L, lua_tostring(L, -2));
                    else
                        lua_pushfstring(L, "%s.%s", moduleName, lua_tostring(L, -2));
                    lua_replace(L, function + 1);
                    lua_settop(L, function + 1);
                    return true;
                }
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    lua_settop(L, function);
    return false;
}

// The script frames of the stack from `level` on, in luaL_traceback's form. The
// engine's own frames say nothing to a game's developer and are left out: C
// functions (the glue, `require`) and the host's one-line start-up chunk.
void PushScriptTraceback(lua_State* L, int level) {
    constexpr int MOST_FRAMES = 22;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    luaL_addstring(&b, "stack traceback:");
    int shown = 0;
    lua_Debug ar;
    for (; lua_getstack(L, level, &ar); ++level) {
        if (!lua_getinfo(L, "Slnt", &ar) || *ar.what == 'C') continue;
        if (*ar.what == 'm' && std::strcmp(ar.source, HOST_CHUNK) == 0) continue;
        if (++shown > MOST_FRAMES) {
            luaL_addstring(&b, "\n\t...");
            break;
        }
        if (ar.currentline > 0)
            lua_pushfstring(L, "\n\t%s:%d: ", ar.short_src, ar.currentline);
        else
            lua_pushfstring(L, "\n\t%s: ", ar.short_src);
        luaL_addvalue(&b);
        lua_getinfo(L, "f", &ar);
        if (PushGlobalName(L))
            lua_pushfstring(L, "in function '%s'", lua_tostring(L, -1)), lua_remove(L, -2);
        else if (*ar.namewhat)
            lua_pushfstring(L, "in %s '%s'", ar.namewhat, ar.name);
        else if (*ar.what == 'm')
            lua_pushliteral(L, "in main chunk");
        else
            lua_pushfstring(L, "in function <%s:%d>", ar.short_src, ar.linedefined);
        lua_remove(L, -2);  // the function
        luaL_addvalue(&b);
        if (ar.istailcall) luaL_addstring(&b, "\n\t(...tail calls...)");
    }
    luaL_pushresult(&b);
}

// Message handler of every protected call: keeps the message as it is and files
// the traceback beside it.
int TracebackHandler(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            lua_replace(L, 1);
        else
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1)), lua_replace(L, 1);
    }
    lua_settop(L, 1);
    PushScriptTraceback(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, TRACEBACK_KEY);
    return 1;
}

// Clears the slot after reading, so that a later error cannot pick up an old traceback. This
// matters for memory errors: Lua raises them without calling the handler, and the result is then
// an empty string.
std::string TakeTraceback(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, TRACEBACK_KEY);
    std::string traceback = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, TRACEBACK_KEY);
    return traceback;
}

bool LogLine(const char* text, std::size_t length) noexcept {
    try {
        platform::LogConsole::Instance().Write(platform::LogLevel::Info, std::string_view(text, length), true);
        return true;
    } catch (...) {
        return false;
    }
}

// print: the arguments through tostring, tab-separated, as one info line.
int Print(lua_State* L) {
    // Read before the buffer starts, because luaL_Buffer may keep a slot of its own on the stack;
    // the arguments are addressed from the bottom for the same reason.
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&b, '\t');
        // Pushes the text of one argument, honouring __tostring, and luaL_addvalue pops it again.
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    if (!LogLine(text, length)) return luaL_error(L, "print: the log console failed");
    return 0;
}

// The part of the searcher that runs C++ (the loaders); errors come back as -1
// with the message pushed, so the caller raises them with no C++ frame alive. A
// module that does not compile is -2: its message already names its file and line.
int SearchLoaders(lua_State* L) {
    LuaState* state = StateOf(L);
    std::string name = lua_tostring(L, 1);
    for (auto& loader : state->loaders) {
        std::optional<std::string> bytes = loader(name);
        if (!bytes) continue;
        std::string chunkName = "@" + name;
        if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunkName.c_str()) != LUA_OK) return -2;
        lua_pushstring(L, name.c_str());
        return 2;
    }
    lua_pushfstring(L, "no script asset for module '%s'", name.c_str());
    return 1;
}

int Searcher(lua_State* L) {
    luaL_checkstring(L, 1);
    int n = detail::Guarded(L, SearchLoaders);
    if (n == -1) {
        // At the line of the `require` (level 1 is `require` itself).
        luaL_where(L, 2);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    if (n < 0) return lua_error(L);
    return n;
}

// Protected helpers for table access that may run metamethods.
int GetOp(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}
int SetOp(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}
// luaL_len raises an error if __len returns something other than an integer, hence the protected
// call around it.
int LenOp(lua_State* L) {
    lua_pushinteger(L, luaL_len(L, 1));
    return 1;
}

}  // namespace

// With 5 slots and nargs 2, the function is at 3, so base is 3. The handler goes in at 3 and
// pushes the function to 4; results also start at 4 and move down to 3 when the handler is
// removed. On failure the stack is cut to 2, so function and arguments are consumed either way.
void ProtectedCall(lua_State* L, int nargs, int nresults) {
    int base = lua_gettop(L) - nargs;
    lua_pushcfunction(L, TracebackHandler);
    lua_insert(L, base);
    int status = lua_pcall(L, nargs, nresults, base);
    if (status != LUA_OK) {
        // Copied into C++ strings before lua_settop, as Lua may free the text once its slot is
        // dropped.
        std::string message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error without a message)";
        // The limit is shown in units of 1048576 bytes, so 67108864 bytes become 64.
        if (status == LUA_ERRMEM && StateOf(L)->memory.limit)
            message += " (scripts may hold at most " + platform::NumberText(StateOf(L)->memory.limit / 1048576.0) +
                       " MB)";
        std::string traceback = TakeTraceback(L);
        lua_settop(L, base - 1);
        throw ScriptError(message, traceback);
    }
    lua_remove(L, base);
}

// With the environment gone there is nothing to release, as lua_close has already discarded the
// registry.
detail::Ref::~Ref() {
    if (auto s = state.lock()) luaL_unref(s->L, LUA_REGISTRYINDEX, ref);
}

// The lock ends on return, so the raw pointer stays valid just as long as the environment itself
// lives.
lua_State* detail::Ref::Push() const {
    auto s = state.lock();
    if (!s) throw ScriptError("the script environment of this handle is gone", "");
    lua_rawgeti(s->L, LUA_REGISTRYINDEX, ref);
    return s->L;
}

// A reference number has meaning only in the registry that issued it; in another environment it
// could name an unrelated value. Coroutines share their environment's registry, so L may be one of
// them.
void detail::Ref::PushOn(lua_State* L) const {
    auto s = state.lock();
    if (!s) throw ScriptError("the script environment of this handle is gone", "");
    if (s.get() != StateOf(L)) throw ScriptError("a script handle of another environment was passed", "");
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

lua_State* ScriptHandle::Push() const {
    if (!ref) throw ScriptError("empty script handle", "");
    return ref->Push();
}

void ScriptHandle::PushOn(lua_State* L) const {
    if (!ref) throw ScriptError("empty script handle", "");
    ref->PushOn(L);
}

bool ScriptHandle::Alive() const { return ref && !ref->state.expired(); }

// Compares without __eq, so two distinct tables differ even if a metamethod calls them equal. A
// handle that is no longer alive does not even equal itself.
bool ScriptHandle::SameValue(const ScriptHandle& other) const {
    if (!Alive() || !other.Alive()) return false;
    // Values of two environments are never the same, and sit on different stacks.
    if (ref->state.lock() != other.ref->state.lock()) return false;
    lua_State* L = Push();
    other.Push();
    bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same;
}

namespace {
// luaL_ref pops what it stores, so it gets a copy and the caller's stack stays unchanged.
std::shared_ptr<detail::Ref> RefAt(lua_State* L, int index) {
    lua_pushvalue(L, index);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return std::make_shared<detail::Ref>(StateOf(L)->self, ref);
}
}  // namespace

ScriptTable ScriptTable::FromStack(lua_State* L, int index) {
    if (!lua_istable(L, index)) throw ScriptError("not a table", "");
    return ScriptTable(RefAt(L, index));
}

ScriptFunction ScriptFunction::FromStack(lua_State* L, int index) {
    if (!lua_isfunction(L, index)) throw ScriptError("not a function", "");
    return ScriptFunction(RefAt(L, index));
}

namespace {
// t[key] through a protected call, so __index metamethods may run and fail safely.
template <typename PushKey>
ScriptValue GetProtected(const ScriptHandle& table, PushKey pushKey) {
    lua_State* L = table.Push();
    // Height before the table was pushed, to which the stack returns at the end.
    int top = lua_gettop(L) - 1;
    // Builds GetOp, table, key from the bottom up, which makes the table and key arguments 1 and
    // 2.
    lua_pushcfunction(L, GetOp);
    lua_insert(L, -2);
    pushKey(L);
    ProtectedCall(L, 2, 1);
    // Must precede lua_settop: the conversion copies strings and takes registry references while
    // the value is still on the stack.
    ScriptValue value = ToValue(L, -1);
    lua_settop(L, top);
    return value;
}

// t[key] = value through a protected call.
template <typename PushKey>
void SetProtected(const ScriptHandle& table, PushKey pushKey, const ScriptValue& value) {
    lua_State* L = table.Push();
    lua_pushcfunction(L, SetOp);
    lua_insert(L, -2);
    pushKey(L);
    try {
        PushValue(L, value);
    } catch (...) {
        // PushValue throws for a dead or foreign handle before it pushes anything, so three slots
        // remain to drop: SetOp, the table and the key.
        lua_pop(L, 3);
        throw;
    }
    ProtectedCall(L, 3, 0);
}
}  // namespace

ScriptValue ScriptTable::Get(const std::string& key) const {
    return GetProtected(*this, [&](lua_State* L) { lua_pushlstring(L, key.data(), key.size()); });
}

ScriptValue ScriptTable::Get(std::int64_t key) const {
    return GetProtected(*this, [&](lua_State* L) { lua_pushinteger(L, key); });
}

// A missing key and a value of another type both give none, while an error in an __index
// metamethod still throws.
std::optional<ScriptTable> ScriptTable::GetTable(const std::string& key) const {
    ScriptValue v = Get(key);
    if (auto* t = std::get_if<ScriptTable>(&v)) return *t;
    return std::nullopt;
}

std::optional<ScriptFunction> ScriptTable::GetFunction(const std::string& key) const {
    ScriptValue v = Get(key);
    auto* f = std::get_if<ScriptFunction>(&v);
    if (!f) return std::nullopt;
    if (platform::FrameProfiler::On()) f->traceKey = platform::FrameProfiler::Instance().Intern(key);
    return *f;
}

// No string conversion takes place: 3 gives 3.0f, but the string "3" gives 0.
float ScriptTable::GetFloat(std::int64_t key) const {
    ScriptValue v = Get(key);
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<float>(*i);
    if (auto* d = std::get_if<double>(&v)) return static_cast<float>(*d);
    return 0.0f;
}

void ScriptTable::Set(std::int64_t key, const ScriptValue& value) const {
    SetProtected(*this, [&](lua_State* L) { lua_pushinteger(L, key); }, value);
}

void ScriptTable::Set(const std::string& key, const ScriptValue& value) const {
    SetProtected(*this, [&](lua_State* L) { lua_pushlstring(L, key.data(), key.size()); }, value);
}

std::int64_t ScriptTable::Length() const {
    lua_State* L = Push();
    lua_pushcfunction(L, LenOp);
    lua_insert(L, -2);
    ProtectedCall(L, 1, 1);
    std::int64_t n = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return n;
}

// Two passes without metamethods. For {10, 20, x = 5, [7] = 3} the first collects (1, 10) and (2,
// 20) and leaves sequence at 2; the second skips keys 1 and 2 and adds (7, 3) and ("x", "5").
void ScriptTable::ForEach(const std::function<void(std::int64_t, std::int64_t)>& onInteger,
                          const std::function<void(const std::string&, const std::string&)>& onString) const {
    // Collected first, so the callbacks may touch the table and the stack freely.
    std::vector<std::pair<std::int64_t, std::int64_t>> integers;
    std::vector<std::pair<std::string, std::string>> strings;
    lua_State* L = Push();
    int table = lua_gettop(L);
    std::int64_t sequence = 0;
    for (;; ++sequence) {
        if (lua_rawgeti(L, table, sequence + 1) == LUA_TNIL) {
            lua_pop(L, 1);
            break;
        }
        int isInteger = 0;
        std::int64_t v = lua_tointegerx(L, -1, &isInteger);
        // A value that is no integer is left out but still counts towards the sequence, so the
        // walk goes on to the first nil. lua_tointegerx also accepts 2.0 and "2" as 2.
        if (isInteger) integers.emplace_back(sequence + 1, v);
        lua_pop(L, 1);
    }
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        if (lua_isinteger(L, -2)) {
            std::int64_t k = lua_tointeger(L, -2);
            int isInteger = 0;
            std::int64_t v = lua_tointegerx(L, -1, &isInteger);
            // Keys 1 to sequence were handled by the first pass and would otherwise be reported
            // twice.
            if (isInteger && (k < 1 || k > sequence)) integers.emplace_back(k, v);
        } else if (lua_type(L, -2) == LUA_TSTRING) {
            int t = lua_type(L, -1);
            if (t == LUA_TSTRING || t == LUA_TNUMBER) {
                lua_pushvalue(L, -1);  // tolstring converts in place: work on a copy
                // With the copy on top, the key sits at -3. The key itself must not be converted
                // in place, which would confuse lua_next; it is known to be a string here.
                strings.emplace_back(lua_tostring(L, -3), lua_tostring(L, -1));
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    // The stack is restored before the callbacks run, so one that throws leaves nothing behind.
    // Either callback may be empty.
    lua_settop(L, table - 1);
    if (onInteger)
        for (auto& [k, v] : integers) onInteger(k, v);
    if (onString)
        for (auto& [k, v] : strings) onString(k, v);
}

const char* ScriptFunction::TraceName(lua_State* L) const {
    if (traceName) return traceName;
    lua_Debug info;
    lua_pushvalue(L, -1);
    lua_getinfo(L, ">S", &info);
    std::string name = std::string(info.short_src) + ":" + (traceKey ? traceKey : std::to_string(info.linedefined));
    traceName = platform::FrameProfiler::Instance().Intern(name);
    return traceName;
}

ScriptValues ScriptFunction::Call(const ScriptValues& args) const {
    lua_State* L = Push();
    platform::ProfileScope profiled(platform::FrameProfiler::On() ? TraceName(L) : nullptr, "lua");
    int base = lua_gettop(L) - 1;
    try {
        // lua_checkstack, not luaL_checkstack: no protected call is running here to catch a Lua error.
        if (args.size() > static_cast<std::size_t>(INT_MAX - 8) || !lua_checkstack(L, static_cast<int>(args.size()) + 8))
            throw ScriptError("too many arguments for a script call (" + std::to_string(args.size()) + ")", "");
        for (const auto& a : args) PushValue(L, a);
    } catch (...) {
        lua_settop(L, base);
        throw;
    }
    ProtectedCall(L, static_cast<int>(args.size()), LUA_MULTRET);
    ScriptValues results;
    int top = lua_gettop(L);
    for (int i = base + 1; i <= top; ++i) results.push_back(ToValue(L, i));
    lua_settop(L, base);
    return results;
}

ScriptEnv::ScriptEnv() : state(std::make_shared<LuaState>()) {
    // Set before lua_newstate, so the allocations for the state itself count against the limit.
    state->memory.limit = ScriptLimits::MemoryLimit();
    lua_State* L = lua_newstate(BudgetAlloc, &state->memory);
    if (!L) throw std::runtime_error("cannot create the Lua environment: out of memory");
    lua_atpanic(L, Panic);
    // Stored at once, so that a later exception in this constructor still closes the state.
    state->L = L;
    // Decided once: with a zero timeout here, a later SetTimeout does not bring a watchdog to this
    // environment. The hook finds its state through the extra space, which is therefore filled
    // before any Lua code runs.
    if (ScriptLimits::Timeout().count() > 0) lua_sethook(L, WatchdogHook, LUA_MASKCOUNT, WATCHDOG_INSTRUCTIONS);
    *static_cast<LuaState**>(lua_getextraspace(L)) = state.get();
    luaL_openlibs(L);

    // Needed before the first handle is made, because RefAt copies this pointer.
    state->self = state;

    // Comes after luaL_openlibs, which would otherwise overwrite it with the standard print.
    lua_pushcfunction(L, Print);
    lua_setglobal(L, "print");

    // `require` asks package.preload, then our loaders, and nothing else: the
    // file searchers would read Lua files and load C libraries from the working
    // folder, so a file lying there could stand in for a game module.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    // Clears every slot above 1, which holds the package.preload searcher; Searcher then takes
    // slot 2. `require` stops at the first nil, so the list may have no gap.
    for (lua_Integer i = static_cast<lua_Integer>(lua_rawlen(L, -1)); i > 1; --i) {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pushcfunction(L, Searcher);
    lua_rawseti(L, -2, 2);
    lua_pop(L, 2);

    // Comes last, when print, the searchers and `self` are all in place.
    RunScriptGlue(L);
}

ScriptEnv::~ScriptEnv() = default;

std::size_t ScriptEnv::MemoryInUse() {
    std::lock_guard guard(budgetsLock);
    std::size_t total = 0;
    for (const auto* budget : budgets) total += budget->used;
    return total;
}

// Takes effect for later `require` calls; modules already in package.loaded are not searched for
// again. Must not be called from inside a loader, since SearchLoaders is then iterating over this
// vector.
void ScriptEnv::AddLoader(ModuleLoader loader) { state->loaders.push_back(std::move(loader)); }

ScriptValues ScriptEnv::DoString(const std::string& chunk, const std::string& chunkName) {
    lua_State* L = state->L;
    int base = lua_gettop(L);
    // A syntax error carries an empty traceback because nothing has run yet; runtime errors come
    // from ProtectedCall with one.
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), chunkName.c_str()) != LUA_OK) {
        std::string message = lua_tostring(L, -1);
        lua_settop(L, base);
        throw ScriptError(message, "");
    }
    ProtectedCall(L, 0, LUA_MULTRET);
    ScriptValues results;
    int top = lua_gettop(L);
    for (int i = base + 1; i <= top; ++i) results.push_back(ToValue(L, i));
    lua_settop(L, base);
    return results;
}

ScriptTable ScriptEnv::Global() const {
    lua_State* L = state->L;
    lua_pushglobaltable(L);
    ScriptTable t(RefAt(L, -1));
    lua_pop(L, 1);
    return t;
}

ScriptTable ScriptEnv::NewTable() const {
    lua_State* L = state->L;
    lua_newtable(L);
    ScriptTable t(RefAt(L, -1));
    lua_pop(L, 1);
    return t;
}

lua_State* ScriptEnv::State() const { return state->L; }

void PushValue(lua_State* L, const ScriptValue& value) {
    struct Pusher {
        lua_State* L;
        void operator()(std::monostate) const { lua_pushnil(L); }
        void operator()(bool b) const { lua_pushboolean(L, b); }
        void operator()(std::int64_t i) const { lua_pushinteger(L, i); }
        void operator()(double d) const { lua_pushnumber(L, d); }
        void operator()(const std::string& s) const { lua_pushlstring(L, s.data(), s.size()); }
        void operator()(const ScriptTable& t) const { PushHandle(t); }
        void operator()(const ScriptFunction& f) const { PushHandle(f); }
        void operator()(const HostObject& o) const { detail::PushHost(L, o); }
        // Uses PushOn and not Push, so the value lands on L, even when L is a coroutine with its
        // own stack.
        void PushHandle(const ScriptHandle& h) const { h.PushOn(L); }
    };
    std::visit(Pusher{L}, value);
}

// Lua's number subtypes survive: 3 becomes an int64 and 3.0 a double. Tables and functions get a
// fresh registry reference on each conversion, so handles are compared with SameValue.
ScriptValue ToValue(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER:
            if (lua_isinteger(L, index)) return static_cast<std::int64_t>(lua_tointeger(L, index));
            return static_cast<double>(lua_tonumber(L, index));
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* s = lua_tolstring(L, index, &length);
            return std::string(s, length);
        }
        case LUA_TTABLE:
            return ScriptTable::FromStack(L, index);
        case LUA_TFUNCTION:
            return ScriptFunction::FromStack(L, index);
        case LUA_TUSERDATA: {
            HostObject object;
            // Userdata that ToHost does not recognise becomes monostate, as do coroutines and
            // light userdata below; the caller cannot tell these from nil.
            if (detail::ToHost(L, index, object)) return object;
            return std::monostate{};
        }
        default:
            return std::monostate{};
    }
}

}  // namespace slidekit::script
