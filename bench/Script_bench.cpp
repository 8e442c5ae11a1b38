// The costs a game pays on every frame and every require: calling into Lua,
// a host method called from Lua, and deriving and decrypting a script asset.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "script/EncryptionUtility.h"
#include "script/LuaBind.h"
#include "script/ScriptEnv.h"
#include "script/GlueList.h"

namespace {

using namespace slidekit::script;

struct Counter {
    std::int64_t value = 0;
};

int Counter_Add(lua_State* L) {
    Args args(L);
    auto& self = args.Self<Counter>();
    self.value += args.Integer(2, "amount");
    lua_pushinteger(L, self.value);
    return 1;
}

const luaL_Reg methods[] = {{"Add", Counter_Add}, {nullptr, nullptr}};
void OpenCounter(lua_State* L) { RegisterClass<Counter>(L, ClassDef{"Counter", methods}); }

// Main:OnUpdate() as the host calls it each frame.
void BM_CallLuaMethodWithSelf(benchmark::State& state) {
    ClearScriptGlue();
    ScriptEnv env;
    env.DoString("Main = { n = 0 } function Main:OnUpdate() self.n = self.n + 1 end");
    ScriptTable main = *env.Global().GetTable("Main");
    ScriptFunction update = *main.GetFunction("OnUpdate");
    ScriptValues args = {main};
    for (auto _ : state) benchmark::DoNotOptimize(update.Call(args));
}
BENCHMARK(BM_CallLuaMethodWithSelf);

// A script calling a checked host method in a loop, per call.
void BM_HostMethodFromLua(benchmark::State& state) {
    ClearScriptGlue();
    AddScriptGlue(OpenCounter);
    ScriptEnv env;
    Counter counter;
    env.Global().Set("counter", ScriptValue(MakeHostObject(&counter)));
    ScriptFunction loop = std::get<ScriptFunction>(
        env.DoString("return function(n) for i = 1, n do counter:Add(1) end end").at(0));
    const std::int64_t perIteration = 1000;
    for (auto _ : state) loop.Call({perIteration});
    state.SetItemsProcessed(state.iterations() * perIteration);
    ClearScriptGlue();
}
BENCHMARK(BM_HostMethodFromLua);

// Random script-like text: every byte differs, so no Base64 quad repeats (a constant
// text would flatter the decoder).
std::string RandomText(std::size_t size) {
    std::mt19937 random(size);
    std::uniform_int_distribution<int> printable(32, 126);
    std::string text(size, ' ');
    for (char& c : text) c = static_cast<char>(printable(random));
    return text;
}

// What the loader does once per module: decrypt its stored text (Base64, then AES).
void BM_DecryptScript(benchmark::State& state) {
    const std::string key = EncryptionUtility::DEFAULT_128_64STRING_KEY;
    const std::string stored = EncryptionUtility::AESEncrypt(RandomText(static_cast<std::size_t>(state.range(0))), key);
    for (auto _ : state) benchmark::DoNotOptimize(EncryptionUtility::AESDecryptToBytes(stored, key));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecryptScript)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// And the asset name it derives first, per module.
void BM_ScriptAssetName(benchmark::State& state) {
    const std::string key = EncryptionUtility::DEFAULT_128_64STRING_KEY;
    for (auto _ : state) benchmark::DoNotOptimize(EncryptionUtility::ScriptAssetName("game.levels.Level01", key));
}
BENCHMARK(BM_ScriptAssetName);

}  // namespace
