#pragma once
// The manifest of a set of asset bundles: every bundle in build order, its
// direct dependencies and a 128-bit hash of its content. Bundles that exist in
// several editions are named base.variant ("ui.hd", "ui.sd"). It is the object
// "AssetBundleManifest" of the manifest bundle, stored as the JSON entry
// "AssetBundleManifest.manifest":
//   {"bundles": [{"name": "levels", "dependencies": ["common"], "hash": "<32 hex digits>"}, ...]}
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scene/EngineObject.h"

namespace slidekit::platform {

struct Hash128 {
    std::array<std::uint8_t, 16> bytes{};

    // 32 lower-case hex digits.
    std::string ToString() const;
    // None unless `text` is exactly 32 hex digits.
    static std::optional<Hash128> Parse(std::string_view text);
    // A zero hash stands for "no hash known".
    bool IsValid() const;
    bool operator==(const Hash128&) const = default;
};

class AssetBundleManifest : public EngineObject {
public:
    struct Entry {
        std::string name;
        std::vector<std::string> dependencies;  // direct
        Hash128 hash;
    };

    AssetBundleManifest() : EngineObject("AssetBundleManifest") {}
    explicit AssetBundleManifest(std::vector<Entry> entries);

    // Throws std::runtime_error naming `where` for malformed text and for
    // dependencies that form a cycle.
    static std::shared_ptr<AssetBundleManifest> FromJson(std::string_view text, const std::string& where);
    // A cycle among the dependencies as the bundles along it, the first repeated
    // at the end ({"a", "b", "a"}); none when there is none. A dependency names
    // a bundle; any name of a bundle with variants (its base name or one of its
    // editions) stands for every edition, since loading may pick any of them.
    static std::optional<std::vector<std::string>> FindCycle(const std::vector<Entry>& entries);
    std::string ToJson() const;

    std::vector<std::string> GetAllAssetBundles() const;
    // The bundles whose names carry a variant, in manifest order.
    std::vector<std::string> GetAllAssetBundlesWithVariant() const;
    std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
    // Direct dependencies first, then theirs, each once, never the bundle itself
    // (a cycle in the manifest ends there).
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const;
    // Zero for a bundle the manifest does not list.
    Hash128 GetAssetBundleHash(std::string_view bundle) const;
    // The editions (names with a variant) whose base name is `base`, in manifest order.
    const std::vector<std::string>& GetEditions(std::string_view base) const;
    const std::vector<Entry>& Entries() const { return entries; }

private:
    const Entry* Find(std::string_view bundle) const;
    std::vector<Entry> entries;
    // Lookups stay constant-time, so a long dependency chain resolves in time linear in its length.
    std::unordered_map<std::string, std::size_t> indexByName;
    std::unordered_map<std::string, std::vector<std::string>> editionsByBase;
};

// The hash of a bundle's content: MD5 over each entry's name, length and bytes,
// in archive order.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;
    void AddEntry(std::string_view name, std::span<const std::uint8_t> bytes);
    Hash128 Finish();

private:
    void* context;  // EVP_MD_CTX
};

}  // namespace slidekit::platform
