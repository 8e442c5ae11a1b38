/*
 * Loads encrypted Lua modules for a script environment and drives the script side through the
 * global table Main. MyLoader serves the environment's module requests; LoadScript turns the
 * module name into an asset name, fetches the text through LoadTextAsset, decrypts it and caches
 * the result. OnInit loads Main and fetches its functions, and until then the update and teardown
 * hooks do nothing. The key and the text asset loader are shared by all managers: the loader is
 * copied at construction, while the key is read at each load that misses the cache.
 */
#include "script/LuaScriptManager.h"

#include <algorithm>
#include <stdexcept>

#include "core/containers/OrderedDictionary.h"
#include "platform/LogConsole.h"
#include "platform/store/StoreAssets.h"
#include "resources/ResourceCollector.h"
#include "script/EncryptionUtility.h"

namespace slidekit::script {

namespace {

std::string& KeySetting() {
    static std::string key = EncryptionUtility::DEFAULT_128_64STRING_KEY;
    return key;
}

LuaScriptManager::TextAssetLoader& LoaderSetting() {
    static LuaScriptManager::TextAssetLoader loader;
    return loader;
}

}  // namespace

LuaScriptManager::LuaScriptManager() : scriptEnv(std::make_unique<script::ScriptEnv>()) {
    textAssets = LoaderSetting();
    scriptEnv->AddLoader([this](std::string& name) { return MyLoader(name); });
}

std::optional<std::string> LuaScriptManager::LoadTextAsset(const std::string& assetName) {
    if (textAssets) return textAssets(assetName);
    // Without a loader function the collector is needed, and OnInit makes it just before it
    // requires Main.
    if (!resourceCollector) throw std::logic_error("script host: modules load from Main on, after the host's start");
    auto asset = resourceCollector->GetResourceSync<platform::TextAsset>(assetName);
    if (!asset) return std::nullopt;
    return asset->text;
}

LuaScriptManager::~LuaScriptManager() = default;

void LuaScriptManager::SetScriptKey(std::string key) { KeySetting() = std::move(key); }
const std::string& LuaScriptManager::ScriptKey() { return KeySetting(); }
void LuaScriptManager::SetTextAssetLoader(TextAssetLoader loader) { LoaderSetting() = std::move(loader); }

std::string LuaScriptManager::SourcePathOf(const std::string& module) {
    std::string path = module;
    // The module "ui.Bag" becomes "scripts/ui/Bag.lua".
    std::replace(path.begin(), path.end(), '.', '/');
    return "scripts/" + path + ".lua";
}

std::optional<std::string> LuaScriptManager::MyLoader(std::string& fileName) {
    // The load must come before the rename, because LoadScript finds assets and cache entries by
    // module name. When nothing is found the name stays unchanged.
    std::optional<std::string> bytes = LoadScript(fileName);
    // The chunk is named after the file the developer wrote, so errors and
    // tracebacks point into the source folder.
    if (bytes) fileName = SourcePathOf(fileName);
    return bytes;
}

std::optional<std::string> LuaScriptManager::LoadScript(const std::string& fileName) {
    if (auto cached = cachedScripts.find(fileName); cached != cachedScripts.end()) return cached->second;
    const std::string assetName = EncryptionUtility::ScriptAssetName(fileName, ScriptKey());
    std::optional<std::string> text;
    try {
        text = LoadTextAsset(assetName);
    } catch (const core::KeyNotFoundError&) {
        // The mapping knows the script only by its encrypted name: say which file is missing.
        throw core::KeyNotFoundError("module '" + fileName + "' not found: no file '" + SourcePathOf(fileName) +
                                     "' in the game");
    }
    // Nothing is cached on this path, so a later request looks for the asset again.
    if (!text) {
        platform::Log::ErrorFormat("不存在这个Lua脚本！！！{0}", {fileName});
        return std::nullopt;
    }
    std::string bytes;
    try {
        bytes = EncryptionUtility::AESDecryptToBytes(*text, ScriptKey());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("script module '" + fileName + "' (" + SourcePathOf(fileName) + "): " + e.what());
    }
    cachedScripts.emplace(fileName, bytes);
    return bytes;
}

void LuaScriptManager::OnInit() {
    ModuleBase::OnInit();
    resourceCollector = std::make_unique<resources::ResourceCollector>();
    scriptEnv->DoString("require 'Main'", "chunk");
    luaMian = GetLuaTable("Main");
    if (!luaMian) throw std::runtime_error("the Main module defines no global table 'Main'");
    std::optional<ScriptFunction> init = luaMian->GetFunction("Init");
    if (!init) throw std::runtime_error("the Main table has no function 'Init'");
    // These three are optional and looked up once, before Init runs; CallMain skips one that is
    // absent.
    luaUpdate = luaMian->GetFunction("OnUpdate");
    luaLateUpdate = luaMian->GetFunction("OnLateUpdate");
    luaTearDown = luaMian->GetFunction("OnTearDown");
    // Main is passed as the first argument, as in the Lua call Main:Init().
    init->Call({*luaMian});
}

void LuaScriptManager::CallMain(const std::optional<ScriptFunction>& function) {
    // A function that is set implies that luaMian is set, since OnInit checks the table before it
    // fetches from it.
    if (function) function->Call({*luaMian});
}

void LuaScriptManager::OnUpdate() { CallMain(luaUpdate); }
void LuaScriptManager::OnLateUpdate() { CallMain(luaLateUpdate); }
void LuaScriptManager::OnTearDown() { CallMain(luaTearDown); }

// Needs a name of the form Table.Function; a name without a dot, an absent table or an absent
// function ends at the error log below. The arguments are passed as given, without the table in
// front.
void LuaScriptManager::CallLuaFunction(const std::string& functionName, const ScriptValues& args) {
    std::string tableName = functionName;
    std::string memberName;
    if (auto dot = functionName.find('.'); dot != std::string::npos) {
        tableName = functionName.substr(0, dot);
        auto end = functionName.find('.', dot + 1);
        // "Bag.Open.Now" has dots at 3 and 8, so the length is 8 - 3 - 1 = 4 and the member is
        // "Open".
        memberName = functionName.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
        std::optional<ScriptTable> table = GetLuaTable(tableName);
        std::optional<ScriptFunction> function = table ? table->GetFunction(memberName) : std::nullopt;
        if (function) {
            function->Call(args);
            return;
        }
    }
    platform::Log::Error("没有找到这个方法" + functionName);
}

std::optional<ScriptTable> LuaScriptManager::GetLuaTable(const std::string& tableName) {
    return scriptEnv->Global().GetTable(tableName);
}

}  // namespace slidekit::script
