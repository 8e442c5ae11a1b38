#pragma once
// Asset bundles: zip archives whose entries are assets named by their project
// path ("Assets/UI/Panel.prefab"). An open bundle reads its entries one at a
// time, never unpacking the whole archive. An entry is found by its whole path,
// else by its file name ("Panel.prefab"), else by its file name without the
// extension ("Panel"), the first in archive order. Entries decode with the
// resource store's loaders, chosen by extension; ".manifest" entries are
// AssetBundleManifest objects; ".scene" entries are scenes that SceneManager
// can load by name (the file name without extension) while the bundle is open.
// Objects loaded from a bundle are shared by later loads of the same entry and
// type. Entries are inflated within ContentLimits (per entry, per bundle in
// archive order, and a ratio to the compressed size); an entry past one fails
// with an error naming the bundle and the entry. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bundles/AssetBundleManifest.h"
#include "platform/scene/EngineObject.h"
#include "platform/store/AssetType.h"

struct zip;

namespace slidekit::platform {

class AssetBundle;

// An asynchronous open of a bundle file; done when polled in a later frame
// than the one it started in.
class AssetBundleCreateRequest {
public:
    bool IsDone() const;
    float Progress() const { return IsDone() ? 1.0f : 0.0f; }
    // Null when the file is missing or not a bundle.
    std::shared_ptr<AssetBundle> assetBundle() const;

private:
    friend class AssetBundle;
    void Finish() const;
    std::string path;
    std::uint64_t frame = 0;
    mutable bool done = false;
    mutable std::shared_ptr<AssetBundle> bundle;
};

// An asynchronous load of one object from a bundle; done like the above.
class AssetBundleRequest {
public:
    bool IsDone() const;
    float Progress() const { return IsDone() ? 1.0f : 0.0f; }
    // Null when the bundle has no such entry of the type, or was unloaded first.
    std::shared_ptr<EngineObject> asset() const;
    // The decoding error of a malformed entry, empty otherwise.
    const std::string& Error() const;

private:
    friend class AssetBundle;
    void Finish() const;
    std::weak_ptr<AssetBundle> bundle;
    std::string name;
    AssetType type;
    std::uint64_t frame = 0;
    mutable bool done = false;
    mutable std::shared_ptr<EngineObject> object;
    mutable std::string error;
};

class AssetBundle : public EngineObject {
public:
    // Null when the file cannot be opened or is not a readable zip archive.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    // Null when the path is empty or names a folder (no file can be read there);
    // a missing or unreadable file is a request that ends with no bundle.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(std::string path);
    // `name` names the bundle in messages.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<std::uint8_t> bytes, std::string name);

    ~AssetBundle() override;
    AssetBundle(const AssetBundle&) = delete;

    bool IsOpen() const { return archive != nullptr; }
    // Entry paths in archive order.
    const std::vector<std::string>& GetAllAssetNames() const { return entryNames; }
    // The scene names (file names without extension) of the ".scene" entries.
    std::vector<std::string> GetAllScenePaths() const;
    bool Contains(std::string_view name) const { return FindEntry(name) >= 0; }

    // Null when there is no such entry of the type or the bundle is unloaded; a
    // malformed entry raises std::runtime_error naming the bundle and the entry.
    std::shared_ptr<EngineObject> LoadAsset(std::string_view name, const AssetType& type);
    template <typename T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name, AssetType::Of<T>()));
    }
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string name, const AssetType& type);

    // Closes the archive and withdraws its scenes. With `unloadAllLoadedObjects`
    // the objects loaded from it are destroyed as well; without, they stay
    // usable. Unloading twice does nothing.
    void Unload(bool unloadAllLoadedObjects);

    // The hash of the entries (ContentHasher); reads the whole archive.
    Hash128 ContentHash();

private:
    AssetBundle(struct zip* archive, std::vector<std::uint8_t> memory, std::string name);
    static std::shared_ptr<AssetBundle> Open(struct zip* archive, std::vector<std::uint8_t> memory, std::string name);
    int FindEntry(std::string_view name) const;
    std::string ReadEntry(int index);
    void OfferScenes();

    struct zip* archive;
    std::vector<std::uint8_t> memory;  // the archive's bytes when it was opened from memory
    std::vector<std::string> entryNames;
    std::vector<std::uint64_t> inflatedUpTo;  // per entry: the stated sizes of it and all before it
    std::map<std::pair<int, std::type_index>, std::weak_ptr<EngineObject>> loaded;
};

}  // namespace slidekit::platform
