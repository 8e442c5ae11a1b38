#pragma once
// The bundle-level half of the asset-bundle path (see BundleLoader).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Callback.h"

namespace slidekit::resources {

class Bundle;

// Given a bundle name, the base path to load it from, or none for no opinion.
using OverrideDataPathDelegate = core::Callback<std::optional<std::string>(const std::string&)>;

class IBundleLoader {
public:
    virtual ~IBundleLoader() = default;
    // Variant names in order of preference.
    virtual std::vector<std::string>& ActiveVariants() = 0;
    // The chained overrides, asked in the order added; empty for none.
    virtual std::vector<OverrideDataPathDelegate>& OverrideBaseDownloadingUrl() = 0;
    // Every direct and indirect dependency; none before the manifest is loaded.
    virtual std::optional<std::vector<std::string>> GetAllDependencies(const std::string& bundle) const = 0;
    virtual void Initialize(const std::string& path, const std::string& platform, core::Action onSuccess,
                            core::Callback<void(const std::string&)> onError) = 0;
    // The bundle with one more reference, or null.
    virtual std::shared_ptr<Bundle> Load(const std::string& assetBundleName) = 0;
    virtual std::shared_ptr<Bundle> LoadAsync(const std::string& assetBundleName) = 0;
    // Drop one reference.
    virtual void Unload(const std::shared_ptr<Bundle>& bundle) = 0;
    virtual void Unload(const std::string& assetBundleName) = 0;
    // Once per frame.
    virtual void Update() = 0;
};

}  // namespace slidekit::resources
