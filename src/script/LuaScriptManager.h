#pragma once
// The script host module: owns the one Lua environment, loads script modules
// from encrypted text assets on demand, runs Main and forwards the frame ticks
// and the tear-down to it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/modules/ModuleBase.h"
#include "resources/IResourceCollector.h"
#include "script/ILuaScriptManager.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class LuaScriptManager : public core::ModuleBase, public ILuaScriptManager {
public:
    // Loads a text asset by its logical name: its text, or none when the name is
    // mapped but no text asset loads. Throws when the name is not mapped.
    using TextAssetLoader = std::function<std::optional<std::string>(const std::string& assetName)>;

    LuaScriptManager();
    ~LuaScriptManager() override;

    std::int32_t Priority() const override { return 100; }
    void OnInit() override;
    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnTearDown() override;

    script::ScriptEnv& ScriptEnv() override { return *scriptEnv; }
    void CallLuaFunction(const std::string& functionName, const ScriptValues& args) override;
    std::optional<ScriptTable> GetLuaTable(const std::string& tableName) override;

    // The loader `require` consults; public so tools and tests can drive it. A
    // module it loads gets its source path as chunk name ("game.Board" becomes
    // "scripts/game/Board.lua").
    std::optional<std::string> MyLoader(std::string& fileName);
    // Where a module's file is in the game's source folder.
    static std::string SourcePathOf(const std::string& module);

    // The build's script key for every host created from now on (the default key
    // when never set). Never logged.
    static void SetScriptKey(std::string key);
    static const std::string& ScriptKey();
    // Where script assets come from instead of the host's resource collector (tools, tests).
    static void SetTextAssetLoader(TextAssetLoader loader);

    const std::map<std::string, std::string>& CachedScripts() const { return cachedScripts; }

private:
    std::unique_ptr<script::ScriptEnv> scriptEnv;
    std::map<std::string, std::string> cachedScripts;  // decrypted bytes by module name as required
    std::unique_ptr<resources::IResourceCollector> resourceCollector;  // loads script assets only
    TextAssetLoader textAssets;
    std::optional<ScriptTable> luaMian;
    std::optional<ScriptFunction> luaUpdate;
    std::optional<ScriptFunction> luaLateUpdate;
    std::optional<ScriptFunction> luaTearDown;

    void CallMain(const std::optional<ScriptFunction>& function);
    std::optional<std::string> LoadScript(const std::string& fileName);
    std::optional<std::string> LoadTextAsset(const std::string& assetName);
};

}  // namespace slidekit::script
