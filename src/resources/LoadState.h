#pragma once
#include <cstdint>

namespace slidekit::resources {

// Where an asset is in its loading.
enum class LoadState : std::int32_t {
    Init = 0,             // created, nothing started
    LoadAssetBundle = 1,  // waiting for the bundle (and its dependencies) that holds it
    LoadAsset = 2,        // the asset itself is loading or downloading
    Loaded = 3,           // finished
    Unload = 4,           // unloaded; never finishes again
};

}  // namespace slidekit::resources
