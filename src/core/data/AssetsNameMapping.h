#pragma once
// The asset-name mapping: logical asset name -> project path of the asset file.
// Stored as the data asset "GameSetting/AssetsNameMapping"; the content
// pipeline writes it and the resources manager reads it.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/data/DataAsset.h"
#include "core/containers/KVData.h"

namespace slidekit::core {

class AssetsNameMapping : public DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "AssetsNameMapping";
    // Where the resource store keeps it (without the ".asset" extension).
    static constexpr std::string_view ASSET_PATH = "GameSetting/AssetsNameMapping";

    KVData_string_string mapping;

    std::string_view TypeName() const override { return TYPE_NAME; }
    void Transfer(DataArchive& archive) override { archive.Member("mapping", mapping); }

    // Raise DataAssetError for a malformed asset, DuplicateKeyError for a name stored twice.
    static AssetsNameMapping FromText(std::string_view text, std::string_view where);
    static AssetsNameMapping FromFile(const std::filesystem::path& path);

    std::string ToText();
    void SaveFile(const std::filesystem::path& path);
};

}  // namespace slidekit::core
