#pragma once
// The base asset: done at once. The bundle and loader kinds override the
// virtual steps. As a step enumerator it advances while it is not done, so a
// frame-stepped wait can wait for it (MoveNext).
#include "resources/IAsset.h"

namespace slidekit::resources {

class Asset : public IAsset {
public:
    Asset() = default;
    Asset(AssetTypeHandle type, std::shared_ptr<platform::EngineObject> object);

    AssetTypeHandle AssetType() const override { return assetType; }
    void SetAssetType(AssetTypeHandle type) { assetType = type; }
    const std::optional<std::string>& Name() const override { return name; }
    void SetName(std::optional<std::string> value) { name = std::move(value); }
    resources::LoadState LoadState() const override { return loadState; }
    void SetLoadState(resources::LoadState state) { loadState = state; }

    bool IsDone() const override { return true; }
    float Progress() const override { return 1.0f; }
    const std::optional<std::string>& Error() const override { return error; }
    virtual void SetError(std::optional<std::string> value) { error = std::move(value); }
    const std::optional<std::string>& Text() const override { return text; }
    const std::optional<std::vector<std::uint8_t>>& Bytes() const override { return bytes; }
    const std::shared_ptr<platform::EngineObject>& asset() const override { return object; }
    void SetAsset(std::shared_ptr<platform::EngineObject> value) { object = std::move(value); }

    virtual void Load() {}
    virtual void Unload() {}
    // Drops requires whose object is gone, fires Completed once when done, and
    // returns true while the asset is still in progress.
    virtual bool Update();

    bool IsUnused() const override { return refCount <= 0; }
    std::int32_t RefCount() const override { return refCount; }
    void Retain() override { ++refCount; }
    // Counts down only; unloading is the owner's business.
    void Release() override { --refCount; }

    // The same object may be required several times; each counts.
    void Require(platform::EngineObject* object) override;
    // Removes the first entry for the object, if there is one.
    void Dequire(platform::EngineObject* object) override;
    // The objects that keep the asset, or null before the first Require.
    const std::vector<platform::Ref<platform::EngineObject>>* Requires() const {
        return requires_ ? &*requires_ : nullptr;
    }

    const AssetCompleted& Completed() const override { return completed; }
    void SetCompleted(AssetCompleted callback) override { completed = std::move(callback); }

    bool MoveNext() { return !IsDone(); }
    std::nullptr_t Current() const { return nullptr; }
    void Reset() {}

protected:
    void SetText(std::optional<std::string> value) { text = std::move(value); }
    void SetBytes(std::optional<std::vector<std::uint8_t>> value) { bytes = std::move(value); }

private:
    std::optional<std::vector<platform::Ref<platform::EngineObject>>> requires_;
    AssetTypeHandle assetType;
    std::optional<std::string> name;
    resources::LoadState loadState = resources::LoadState::Init;
    std::int32_t refCount = 0;
    std::optional<std::string> error;
    std::optional<std::string> text;
    std::optional<std::vector<std::uint8_t>> bytes;
    std::shared_ptr<platform::EngineObject> object;
    AssetCompleted completed;
};

}  // namespace slidekit::resources
