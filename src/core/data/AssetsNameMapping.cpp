/*
 * Forwards reading and writing of the asset-name mapping to DataAssetSerializer; the two loaders
 * fill a fresh local object, so a failed load throws and hands the caller nothing half read.
 */
#include "core/data/AssetsNameMapping.h"

namespace slidekit::core {

AssetsNameMapping AssetsNameMapping::FromText(std::string_view text, std::string_view where) {
    AssetsNameMapping out;
    DataAssetSerializer::ReadInto(out, text, where);
    return out;
}

AssetsNameMapping AssetsNameMapping::FromFile(const std::filesystem::path& path) {
    AssetsNameMapping out;
    DataAssetSerializer::LoadFile(out, path);
    return out;
}

std::string AssetsNameMapping::ToText() { return DataAssetSerializer::ToText(*this); }

void AssetsNameMapping::SaveFile(const std::filesystem::path& path) { DataAssetSerializer::SaveFile(*this, path); }

}  // namespace slidekit::core
