// The bundle manifest: read, or a std::runtime_error naming the file; what was read
// writes out and reads back to the same text, and every bundle's dependencies can be
// walked (a cycle must end the walk).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/bundles/AssetBundleManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using slidekit::platform::AssetBundleManifest;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto manifest = AssetBundleManifest::FromJson(text, "AssetBundleManifest.manifest");
        std::string written = manifest->ToJson();
        if (AssetBundleManifest::FromJson(written, "again")->ToJson() != written) std::abort();
        for (const auto& bundle : manifest->GetAllAssetBundles()) {
            for (const auto& dependency : manifest->GetAllDependencies(bundle))
                if (dependency == bundle) std::abort();
            manifest->GetAssetBundleHash(bundle);
        }
        manifest->GetAllAssetBundlesWithVariant();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
