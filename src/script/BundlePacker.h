#pragma once
// The bundle half of the content pipeline (docs/bundles.md).
//
//   source:  bundles/<name>/**       the assets of bundle <name>; bundles/ui/UI/Panel.prefab
//                                    is the asset "Assets/UI/Panel.prefab" of bundle "ui"
//            bundles/<base>.<variant>/** one edition of a bundle that has variants
//            bundles.json            optional: {"activeVariants": [...], "dependencies": {"name": [...]}}
//   output:  StreamingAssets/AssetBundles/<platform>/<name>   one zip archive per bundle
//            .../assetbundlemanifest   the asset manifest (which bundle holds each path)
//            .../<platform>            the manifest bundle (bundles, dependencies, hashes)
#include <cstddef>
#include <filesystem>
#include <string>

namespace slidekit::script {

constexpr const char* BUNDLES_FOLDER = "bundles";
constexpr const char* BUNDLES_SETTINGS_FILE = "bundles.json";
// The platform the packer writes bundles for (what the loaders name this one).
constexpr const char* BUNDLE_PLATFORM = "Linux";

// Writes the source's bundles below `streamingAssets`; returns how many bundles
// the source declares (none: nothing is written). Throws PackError naming the
// file or bundle at fault.
std::size_t PackBundles(const std::filesystem::path& source, const std::filesystem::path& streamingAssets);

}  // namespace slidekit::script
