// The asset-bundle path for scripts:
//   local loader = AssetLoader.New()          -- the engine updates it every frame
//   loader:Initialize(function() ready = true end, function(err) print(err) end)
//   -- once ready:
//   local title = loader:LoadAsync("Assets/UI/title.txt", "TextAsset", function(a) print(a.text) end)
//   local level = loader:LoadScene("Assets/Scenes/Level1.scene", true, false)
//   loader:Unload(title)
//   loader:GetAllDependencies("Assets/Levels/level1.json")   -- {"common", "ui.hd"} or nil
// Types: "TextAsset" (the default), "Texture2D", "Sprite", "AudioClip",
// "SceneObject" (a template), "Any". Asset fields, read-only: name, isDone,
// progress, error (nil unless it failed), loadState, refCount, hasObject, text
// (a text asset's text or a downloaded text), bytes (downloaded bytes, a string).
#include <lua.hpp>

#include <exception>
#include <memory>
#include <stdexcept>

#include "platform/EngineHost.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/StoreAssets.h"
#include "resources/bundles/AssetLoader.h"
#include "resources/bundles/BundleLoader.h"
#include "resources/wrap_Resources.h"
#include "script/LuaBind.h"

namespace slidekit::resources {

namespace {

using script::Args;

// What a script holds: an asset loader over its own bundle loader.
struct ScriptAssetLoader {
    // Declared before assets on purpose: members are destroyed in reverse order, so the loader
    // goes first and the pointer to bundles that Initialize gives it never outlives its target.
    BundleLoader bundles;
    AssetLoader assets;
};

// Updates the loader every frame for as long as the script keeps it.
void DriveEachFrame(const std::shared_ptr<ScriptAssetLoader>& loader) {
    auto* host = platform::EngineHost::Current();
    if (!host) throw std::runtime_error("AssetLoader.New: no engine host runs frames to update it");
    // The handler has to know its own id to remove itself, but the id exists only once
    // AddPhaseHandler has returned. Both sides share this slot: it starts at 0 and is filled in by
    // the assignment below.
    auto id = std::make_shared<platform::EngineHost::HandlerId>(0);
    // The handler holds only a weak reference. A strong one would keep the loader alive for as
    // long as the handler is registered, and the handler would then never see it go.
    std::weak_ptr<ScriptAssetLoader> weak = loader;
    *id = host->AddPhaseHandler(platform::FramePhase::Continuations, -140, "Asset loads", [weak, id, host] {
        // Locking gives a strong reference for the whole call, so a callback run by Update may
        // drop the script's last reference without destroying the loader under it.
        auto alive = weak.lock();
        if (!alive) {
            // The loader is gone, so the handler unregisters itself on its first run after that.
            host->RemovePhaseHandler(*id);
            return;
        }
        alive->assets.Update();
    });
}

// Turns the optional type argument at the given index into an engine type. Nil gives TextAsset;
// otherwise the name must match exactly, case included, so "texture2d" ends in Fail. Nothing is
// returned after Fail, so Fail must not return. A new type needs a line here and its name in the
// message.
platform::AssetType TypeNamed(const Args& args, int index) {
    if (args.IsNil(index)) return platform::AssetType::Of<platform::TextAsset>();
    std::string name = args.String(index, "type");
    if (name == "TextAsset") return platform::AssetType::Of<platform::TextAsset>();
    if (name == "Texture2D") return platform::AssetType::Of<platform::Texture2D>();
    if (name == "Sprite") return platform::AssetType::Of<platform::Sprite>();
    if (name == "AudioClip") return platform::AssetType::Of<platform::AudioClip>();
    if (name == "SceneObject") return platform::AssetType::Of<platform::SceneObject>();
    if (name == "Any") return platform::AssetType::Any();
    args.Fail(index, "type", "TextAsset, Texture2D, Sprite, AudioClip, SceneObject or Any");
}

script::ScriptValue AssetValue(const std::shared_ptr<Asset>& asset) {
    if (!asset) return {};
    // The shared pointer goes along as the owner beside the raw pointer. A null asset has given an
    // empty value above.
    return script::HostObject{asset.get(), &script::BindingOf<Asset>(), asset};
}

int PushAsset(lua_State* L, std::shared_ptr<Asset> asset) {
    script::PushShared(L, std::move(asset));
    return 1;
}

int New(lua_State* L) {
    auto loader = std::make_shared<ScriptAssetLoader>();
    // Comes before the push: without an engine host this throws, and the script gets an error
    // instead of a loader that is never updated. The handler keeps no strong reference, so the
    // value pushed next is what owns the loader.
    DriveEachFrame(loader);
    script::PushShared(L, std::move(loader));
    return 1;
}

int Initialize(lua_State* L) {
    Args args(L);
    auto& self = args.Self<ScriptAssetLoader>();
    auto onSuccess = args.OptionalFunction(2, "onSuccess");
    auto onError = args.OptionalFunction(3, "onError");
    // Both callbacks stay empty when the script passes no function, and are handed on that way.
    core::Action success;
    core::Callback<void(const std::string&)> error;
    if (onSuccess)
        success = core::Action::Unique([fn = *onSuccess] {
            // The callback can run long after this call, so it checks that the script function
            // still exists before calling it.
            if (fn.Alive()) fn.Call();
        });
    if (onError)
        error = core::Callback<void(const std::string&)>::Unique([fn = *onError](const std::string& text) {
            if (fn.Alive()) fn.Call({text});
        });
    // Passes a plain pointer to the bundle loader, which is valid because both live in the same
    // ScriptAssetLoader.
    self.assets.Initialize(success, error, &self.bundles);
    return 0;
}

int Load(lua_State* L) {
    Args args(L);
    auto& self = args.Self<ScriptAssetLoader>();
    return PushAsset(L, self.assets.Load(args.String(2, "path"), TypeNamed(args, 3)));
}

int LoadAsync(lua_State* L) {
    Args args(L);
    auto& self = args.Self<ScriptAssetLoader>();
    // The arguments are all read before LoadAsync is called, so a wrong type name or a wrong
    // onDone raises without having started a load.
    std::string path = args.String(2, "path");
    auto type = TypeNamed(args, 3);
    auto onDone = args.OptionalFunction(4, "onDone");
    auto asset = self.assets.LoadAsync(path, type);
    if (asset && onDone) {
        // A path loaded again is the same asset: the earlier load's onDone still runs,
        // first, and even if it raises.
        std::weak_ptr<Asset> weak = asset;
        // Each further load of a path wraps the callback already set. Loading it with A, then B,
        // then C gives C(B(A)), which runs A, B, C. The asset is captured weakly because it owns
        // this callback: a strong reference would be a cycle that keeps it alive.
        asset->SetCompleted(AssetCompleted::Unique([earlier = asset->Completed(), fn = *onDone, weak](IAsset* done) {
            std::exception_ptr raised;
            if (earlier) try {
                    earlier(done);
                } catch (...) {
                    // Kept until this load's own function has run, so one failing script function
                    // does not silence the next.
                    raised = std::current_exception();
                }
            // The raw pointer passed in has no owner, so the shared one is taken from weak. If the
            // asset is gone, fn gets an empty value.
            if (fn.Alive()) fn.Call({AssetValue(weak.lock())});
            // The earlier error goes on to the caller only now. If fn raised as well, its error
            // has already left from the line above and this one is not reached.
            if (raised) std::rethrow_exception(raised);
        }));
    }
    return PushAsset(L, std::move(asset));
}

int LoadScene(lua_State* L) {
    Args args(L);
    auto& self = args.Self<ScriptAssetLoader>();
    return PushAsset(L, self.assets.LoadScene(args.String(2, "path"), args.Boolean(3, "async"),
                                              args.Boolean(4, "additive")));
}

int UnloadScene(lua_State* L) {
    Args args(L);
    args.Self<ScriptAssetLoader>().assets.UnloadScene(args.String(2, "path"));
    return 0;
}

// Finds the handle's asset by address in the loader's own list, since the loader takes its shared
// pointer and the script's argument gives a raw one. One call makes at most one Unload, so a path
// loaded twice is given back with two calls.
int Unload(lua_State* L) {
    Args args(L);
    auto& self = args.Self<ScriptAssetLoader>();
    auto* asset = args.Object<Asset>(2, "asset");
    // A handle the loader no longer holds was unloaded already: nothing to give back.
    for (const auto& live : self.assets.Assets())
        if (live.get() == asset) {
            self.assets.Unload(live);
            // The loop ends here because Unload may change the list being walked.
            break;
        }
    return 0;
}

int GetAllDependencies(lua_State* L) {
    Args args(L);
    auto dependencies = args.Self<ScriptAssetLoader>().assets.GetAllDependencies(args.String(2, "path"));
    // Nil and an empty table are different answers: nil when the loader has no list to give, an
    // empty table when the list has no entries.
    if (!dependencies) {
        lua_pushnil(L);
        return 1;
    }
    lua_createtable(L, static_cast<int>(dependencies->size()), 0);
    for (size_t i = 0; i < dependencies->size(); ++i) {
        lua_pushlstring(L, (*dependencies)[i].data(), (*dependencies)[i].size());
        // Lua arrays start at 1, so {"common", "ui.hd"} is stored at 1 and 2. lua_rawseti pops the
        // string it stores, which leaves the table on top again for the next round.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

int ready(lua_State* L) {
    lua_pushboolean(L, Args(L).Self<ScriptAssetLoader>().assets.BundleAssets().has_value());
    return 1;
}

const Asset& AssetSelf(lua_State* L) { return Args(L).Self<Asset>(); }

// Absent text becomes nil, while empty text stays an empty string. The length is passed
// explicitly, so text with zero bytes in it is not cut short.
int PushOptionalText(lua_State* L, const std::optional<std::string>& text) {
    if (text)
        lua_pushlstring(L, text->data(), text->size());
    else
        lua_pushnil(L);
    return 1;
}

int name(lua_State* L) { return PushOptionalText(L, AssetSelf(L).Name()); }
int isDone(lua_State* L) {
    lua_pushboolean(L, AssetSelf(L).IsDone());
    return 1;
}
int progress(lua_State* L) {
    lua_pushnumber(L, AssetSelf(L).Progress());
    return 1;
}
int error(lua_State* L) { return PushOptionalText(L, AssetSelf(L).Error()); }
int loadState(lua_State* L) {
    // Scripts see the enumerator's number, so reordering LoadState changes what they compare
    // against.
    lua_pushinteger(L, static_cast<lua_Integer>(AssetSelf(L).LoadState()));
    return 1;
}
int refCount(lua_State* L) {
    lua_pushinteger(L, AssetSelf(L).RefCount());
    return 1;
}
int hasObject(lua_State* L) {
    // Asks whether the object is alive and not merely whether the pointer is set.
    lua_pushboolean(L, platform::IsAlive(AssetSelf(L).asset().get()));
    return 1;
}
int text(lua_State* L) {
    const Asset& self = AssetSelf(L);
    // A loaded text asset comes first. For an asset holding another kind of object, or none, the
    // answer is its own Text(), which may be nil.
    if (auto object = ObjectAs<platform::TextAsset>(self)) return PushOptionalText(L, object->text);
    return PushOptionalText(L, self.Text());
}
int bytes(lua_State* L) {
    const auto& data = AssetSelf(L).Bytes();
    if (!data) {
        lua_pushnil(L);
        return 1;
    }
    // A Lua string can hold arbitrary bytes, zeros included, and lua_pushlstring copies them, so
    // the script's string does not depend on the asset afterwards.
    lua_pushlstring(L, reinterpret_cast<const char*>(data->data()), data->size());
    return 1;
}

// The null pair ends the list, as in other luaL_Reg arrays; entries after it would not be seen.
const luaL_Reg loaderMethods[] = {
    {"Initialize", Initialize},
    {"Load", Load},
    {"LoadAsync", LoadAsync},
    {"LoadScene", LoadScene},
    {"UnloadScene", UnloadScene},
    {"Unload", Unload},
    {"GetAllDependencies", GetAllDependencies},
    {nullptr, nullptr},
};

const luaL_Reg loaderProperties[] = {
    {"ready", ready},
    {nullptr, nullptr},
};

const luaL_Reg loaderStatics[] = {
    {"New", New},
    {nullptr, nullptr},
};

const luaL_Reg assetProperties[] = {
    {"name", name},         {"isDone", isDone}, {"progress", progress}, {"error", error},
    {"loadState", loadState}, {"refCount", refCount}, {"hasObject", hasObject}, {"text", text},
    {"bytes", bytes},       {nullptr, nullptr},
};

const script::FunctionDoc docs[] = {
    {"New", "", "AssetLoader", "A loader of the game's asset bundles, updated every frame."},
    {"Initialize", "onSuccess: function?, onError: function?", "", "Reads the manifest; onSuccess() or onError(message)."},
    {"Load", "path: string, type: string?", "Asset", "Loads an asset of a type (TextAsset by default) now."},
    {"LoadAsync", "path: string, type: string?, onDone: function?", "Asset", "Loads it over frames; onDone(asset)."},
    {"LoadScene", "path: string, async: boolean, additive: boolean", "Asset", "Loads a scene from its bundle."},
    {"UnloadScene", "path: string", "", "Unloads the scene."},
    {"Unload", "asset: Asset", "", "Gives the asset back."},
    {"GetAllDependencies", "path: string", "string[]?", "The bundles the asset's bundle needs."},
    {"ready", "", "boolean", "Whether the manifest is read."},
    {nullptr, nullptr, nullptr, nullptr},
};

const script::FunctionDoc assetDocs[] = {
    {"name", "", "string?", "The asset's name."},
    {"isDone", "", "boolean", "Whether the load has ended."},
    {"progress", "", "number", "0 to 1."},
    {"error", "", "string?", "Why it failed; nil unless it did."},
    {"loadState", "", "integer", "Its LoadState as a number."},
    {"refCount", "", "integer", "How many hold it."},
    {"hasObject", "", "boolean", "Whether it holds a live object."},
    {"text", "", "string?", "A text asset's text, or downloaded text."},
    {"bytes", "", "string?", "Downloaded bytes."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// The ClassDef slots go by position: methods, properties, statics, static properties, docs. A null
// slot means the class has none of that kind.
void OpenAssetLoader(lua_State* L) {
    script::RegisterClass<ScriptAssetLoader>(
        L, script::ClassDef{"AssetLoader", loaderMethods, loaderProperties, loaderStatics, nullptr, docs});
    // Asset has neither methods nor statics: scripts cannot create one here, and get theirs from a
    // loader.
    script::RegisterClass<Asset>(L, script::ClassDef{"Asset", nullptr, assetProperties, nullptr, nullptr, assetDocs});
}

}  // namespace slidekit::resources
