/*
 * Registers a loader that parses a data-asset file and wraps the result in an engine object the
 * store can hold.
 */
#include "resources/StoredDataAsset.h"

#include <filesystem>

#include "platform/store/ResourceStore.h"

namespace slidekit::resources {

void AddDataAssetLoader(platform::ResourceStore& store) {
    auto type = platform::AssetType::Of<StoredDataAsset>();
    if (store.HasLoader(".asset", type)) return;
    store.RegisterLoader({".asset"}, type, [](const platform::ResourceStore::File& file, const auto&) {
        auto stored = std::make_shared<StoredDataAsset>();
        stored->data = core::DataAssetSerializer::Parse(file.bytes, "Resources/" + file.storePath + file.extension);
        // The name is the last part of the path: "GameSetting/AssetsNameMapping" gives
        // "AssetsNameMapping".
        stored->SetName(std::filesystem::path(file.storePath).filename().string());
        return std::static_pointer_cast<platform::EngineObject>(stored);
    });
}

}  // namespace slidekit::resources
