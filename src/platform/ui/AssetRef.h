#pragma once
// An asset a component shows (sprite, texture, font, clip), named by its logical
// name in templates and loaded on first use through the asset resolver, so a
// template reads without its pictures and names stay what the template said.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/store/AssetType.h"
#include "platform/store/StoreAssets.h"

namespace slidekit::platform {

using AssetResolver = std::function<std::shared_ptr<EngineObject>(std::string_view name, const AssetType& type)>;

// Replaces how component assets are found (the resources layer installs its
// name mapping); null restores the default, the resource store by path.
void SetAssetResolver(AssetResolver resolver);
// The asset of that name and type, or null; a malformed file is logged, not thrown.
std::shared_ptr<EngineObject> ResolveAsset(std::string_view name, const AssetType& type);

// The error line of an asset name that loads nothing: "<kind> '<name>' not found (object '<user>')".
void LogMissingAsset(std::string_view kind, std::string_view name, std::string_view user);

template <typename T>
class AssetRef {
public:
    const std::string& Name() const { return name; }
    // By name; loaded on the next Get().
    void SetName(std::string value) {
        name = std::move(value);
        asset.reset();
        resolved = name.empty();
    }
    // An asset made or loaded by code; its own name is what templates get.
    void Set(std::shared_ptr<T> value) {
        name = value ? value->Name() : std::string();
        asset = std::move(value);
        resolved = true;
    }
    T* Get() const { return Shared().get(); }
    // The same for a drawn component: a name that loads nothing logs one error
    // naming it and `user` (the object that shows it).
    T* Get(std::string_view user) const {
        bool first = !resolved;
        T* found = Get();
        if (first && !found && !name.empty()) LogMissingAsset(KindName(), name, user);
        return found;
    }
    std::shared_ptr<T> Shared() const {
        if (!resolved) {
            resolved = true;
            if constexpr (std::is_same_v<T, Texture>) {
                // Either kind of texture: a picture, else a render texture.
                asset = std::dynamic_pointer_cast<T>(ResolveAsset(name, AssetType::Of<Texture2D>()));
                if (!asset) asset = std::dynamic_pointer_cast<T>(ResolveAsset(name, AssetType::Of<RenderTexture>()));
            } else {
                asset = std::dynamic_pointer_cast<T>(ResolveAsset(name, AssetType::Of<T>()));
            }
        }
        return asset;
    }

private:
    static const char* KindName() {
        if constexpr (std::is_same_v<T, Sprite>)
            return "sprite";
        else if constexpr (std::is_same_v<T, Font>)
            return "font";
        else if constexpr (std::is_base_of_v<Texture, T>)
            return "texture";
        else
            return "asset";
    }
    std::string name;
    mutable std::shared_ptr<T> asset;
    mutable bool resolved = true;
};

}  // namespace slidekit::platform
