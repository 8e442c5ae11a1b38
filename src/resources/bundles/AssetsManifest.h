#pragma once
// The asset manifest: which bundle holds each asset path. Stored as the data
// asset "Assets/Sources/GameSetting/AssetBundleManifest.asset" inside the
// bundle "assetbundlemanifest"; `slidekit pack` writes it.
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/DataAsset.h"

namespace slidekit::resources {

// One asset: its path is dirs[dir] + "/" + name.
struct AssetData {
    std::int32_t variant = -1;  // the index of its bundle's variant in activeVariants, -1 for none
    std::int32_t bundle = 0;    // index into bundles
    std::int32_t dir = 0;       // index into dirs
    std::string name;           // file name with extension
};

inline void Transfer(core::DataArchive& archive, AssetData& data) {
    archive.Member("variant", data.variant);
    archive.Member("bundle", data.bundle);
    archive.Member("dir", data.dir);
    archive.Member("name", data.name);
}

class AssetsManifest : public core::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "AssetsManifest";

    std::string downloadURL;
    std::vector<std::string> activeVariants;  // in order of preference
    std::vector<std::string> bundles;
    std::vector<std::string> dirs;
    std::vector<AssetData> assets;

    std::string_view TypeName() const override { return TYPE_NAME; }
    void Transfer(core::DataArchive& archive) override {
        archive.Member("downloadURL", downloadURL);
        archive.Member("activeVariants", activeVariants);
        archive.Member("bundles", bundles);
        archive.Member("dirs", dirs);
        archive.Member("assets", assets);
    }

    // Makes the type readable by DataAssetSerializer::Parse (idempotent).
    static void Register();
};

}  // namespace slidekit::resources
