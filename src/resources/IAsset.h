#pragma once
// The shared asset handle: what a load gave, how far it is, and who holds it.
// Holders count themselves with Retain/Release, or tie the asset to a scene
// object with Require/Dequire (the object keeps it until it is destroyed).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "core/IReference.h"
#include "platform/scene/EngineObject.h"
#include "platform/store/AssetType.h"
#include "resources/LoadState.h"

namespace slidekit::resources {

class IAsset;
using AssetTypeHandle = platform::AssetType;
using AssetCompleted = core::Callback<void(IAsset*)>;

class IAsset : public core::IReference {
public:
    // The engine type that was asked for.
    virtual AssetTypeHandle AssetType() const = 0;
    // The path or name as the loader knows it; none for assets of the resources manager.
    virtual const std::optional<std::string>& Name() const = 0;
    virtual resources::LoadState LoadState() const = 0;
    virtual bool IsDone() const = 0;
    virtual float Progress() const = 0;
    virtual const std::optional<std::string>& Error() const = 0;
    // Web text downloads only.
    virtual const std::optional<std::string>& Text() const = 0;
    // Web downloads of other types only.
    virtual const std::optional<std::vector<std::uint8_t>>& Bytes() const = 0;
    // The loaded engine object, or null.
    virtual const std::shared_ptr<platform::EngineObject>& asset() const = 0;
    virtual void Require(platform::EngineObject* object) = 0;
    virtual void Dequire(platform::EngineObject* object) = 0;
    // Called once, with this asset, when it is done.
    virtual const AssetCompleted& Completed() const = 0;
    virtual void SetCompleted(AssetCompleted callback) = 0;
};

}  // namespace slidekit::resources
