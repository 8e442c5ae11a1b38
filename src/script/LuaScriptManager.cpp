#include "script/LuaScriptManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/AssetsNameMapping.h"
#include "platform/ApplicationInfo.h"
#include "platform/LogConsole.h"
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

// Reads text assets straight from the game's resource store through its name
// mapping: "Assets/Resources/<path>.txt" is the store file Resources/<path>.txt.
LuaScriptManager::TextAssetLoader StoreTextAssets() {
    auto mapping = std::make_shared<std::optional<core::AssetsNameMapping>>();
    return [mapping](const std::string& assetName) -> std::optional<std::string> {
        namespace fs = std::filesystem;
        const fs::path resources = platform::ApplicationInfo::Current().resourcesPath;
        if (!*mapping)
            *mapping = core::AssetsNameMapping::FromFile(
                resources / (std::string(core::AssetsNameMapping::ASSET_PATH) + ".asset"));
        std::string path;
        if (!(*mapping)->mapping.TryGetValue(assetName, path))
            throw std::out_of_range("asset name '" + assetName + "' is not in the name mapping");
        const std::string prefix = "Assets/Resources/";
        if (path.rfind(prefix, 0) == 0) path.erase(0, prefix.size());
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".txt") != 0) return std::nullopt;
        std::ifstream in(resources / path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
}

}  // namespace

LuaScriptManager::LuaScriptManager() : scriptEnv(std::make_unique<script::ScriptEnv>()) {
    textAssets = LoaderSetting() ? LoaderSetting() : StoreTextAssets();
    scriptEnv->AddLoader([this](std::string& name) { return MyLoader(name); });
}

LuaScriptManager::~LuaScriptManager() = default;

void LuaScriptManager::SetScriptKey(std::string key) { KeySetting() = std::move(key); }
const std::string& LuaScriptManager::ScriptKey() { return KeySetting(); }
void LuaScriptManager::SetTextAssetLoader(TextAssetLoader loader) { LoaderSetting() = std::move(loader); }

std::optional<std::string> LuaScriptManager::MyLoader(std::string& fileName) {
    if (auto cached = cachedScripts.find(fileName); cached != cachedScripts.end()) return cached->second;
    const std::string assetName = EncryptionUtility::ScriptAssetName(fileName, ScriptKey());
    std::optional<std::string> text;
    try {
        text = textAssets(assetName);
    } catch (const std::out_of_range& e) {
        // Same kind of error, told in the developer's terms.
        throw std::out_of_range("script module '" + fileName + "' has no asset: " + e.what());
    }
    if (!text) {
        platform::Log::ErrorFormat("不存在这个Lua脚本！！！{0}", {fileName});
        return std::nullopt;
    }
    std::string bytes;
    try {
        bytes = EncryptionUtility::AESDecryptToBytes(*text, ScriptKey());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("script module '" + fileName + "': " + e.what());
    }
    cachedScripts.emplace(fileName, bytes);
    return bytes;
}

void LuaScriptManager::OnInit() {
    ModuleBase::OnInit();
    scriptEnv->DoString("require 'Main'", "chunk");
    luaMian = GetLuaTable("Main");
    if (!luaMian) throw std::runtime_error("the Main module defines no global table 'Main'");
    std::optional<ScriptFunction> init = luaMian->GetFunction("Init");
    if (!init) throw std::runtime_error("the Main table has no function 'Init'");
    luaUpdate = luaMian->GetFunction("OnUpdate");
    luaLateUpdate = luaMian->GetFunction("OnLateUpdate");
    luaTearDown = luaMian->GetFunction("OnTearDown");
    init->Call({*luaMian});
}

void LuaScriptManager::CallMain(const std::optional<ScriptFunction>& function) {
    if (function) function->Call({*luaMian});
}

void LuaScriptManager::OnUpdate() { CallMain(luaUpdate); }
void LuaScriptManager::OnLateUpdate() { CallMain(luaLateUpdate); }
void LuaScriptManager::OnTearDown() { CallMain(luaTearDown); }

void LuaScriptManager::CallLuaFunction(const std::string& functionName, const ScriptValues& args) {
    std::string tableName = functionName;
    std::string memberName;
    if (auto dot = functionName.find('.'); dot != std::string::npos) {
        tableName = functionName.substr(0, dot);
        auto end = functionName.find('.', dot + 1);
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
