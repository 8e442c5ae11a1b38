#pragma once
// A data asset (".asset" file) as the resource store holds it.
#include <memory>

#include "core/data/DataAsset.h"
#include "platform/scene/EngineObject.h"

namespace slidekit::platform {
class ResourceStore;
}

namespace slidekit::resources {

class StoredDataAsset : public platform::EngineObject {
public:
    std::shared_ptr<core::DataAsset> data;
};

// Teaches a store to read ".asset" files (once per store).
void AddDataAssetLoader(platform::ResourceStore& store);

}  // namespace slidekit::resources
