#pragma once
// The built-in resource store: the read-only folder Resources/ of a game.
// Paths are relative to it, use "/" and carry no extension ("UI/icon" finds
// Resources/UI/icon.png). Loads are typed: a path with no object of the asked
// type gives null. An object is loaded once and shared by every later load.
// A file that exists but is malformed raises std::runtime_error naming it.
// A load with no type takes the first kind the path holds, in the order the
// loaders were registered (templates first), files of one kind in name order.
//
// File kinds: ".prefab" templates (SceneObject), ".png" (Texture2D and Sprite),
// ".txt", ".json", ".xml", ".csv", ".bytes", ".lua", ".html", ".yaml", ".md"
// (TextAsset), ".wav", ".ogg", ".flac", ".mp3" and the others of
// audio/AudioDecoder.h (AudioClip, decoded when loaded), ".anim" (AnimationClip), ".controller"
// (AnimatorController), ".video", ".mp4", ".webm", ".mov" (VideoClip),
// ".rendertexture" (RenderTexture), ".ttf", ".otf", ".ttc" (Font); more with
// RegisterLoader.
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/scene/EngineObject.h"
#include "platform/store/AssetType.h"

namespace slidekit::platform {

class EngineHost;

// Beside pictures: their filter, {"filter": "point", "files": {"logo": "bilinear"}}.
constexpr const char* PICTURE_SETTINGS_FILE = "pictures.json";

// An asynchronous load; done on the main thread, in the frame after it started.
class StoreRequest {
public:
    bool IsDone() const { return done; }
    float Progress() const { return done ? 1.0f : 0.0f; }
    // The loaded object, or null (nothing of the asked type, or an error).
    const std::shared_ptr<EngineObject>& Asset() const { return asset; }
    // The error text of a malformed file, empty otherwise.
    const std::string& Error() const { return error; }

private:
    friend class ResourceStore;
    bool done = false;
    std::shared_ptr<EngineObject> asset;
    std::string error;
};

class ResourceStore {
public:
    struct File {
        std::string fullPath;    // on disk
        std::string storePath;   // as asked, without extension
        std::string extension;   // with the dot, lower case
        std::string bytes;       // the content (empty when the loader reads no bytes)
    };
    // Loads one file; may ask for another kind of the same file through `sameFile`.
    using Loader = std::function<std::shared_ptr<EngineObject>(
        const File& file, const std::function<std::shared_ptr<EngineObject>(const AssetType&)>& sameFile)>;

    // The store of the running game (ApplicationInfo's Resources path).
    static ResourceStore& Instance();

    ResourceStore();
    explicit ResourceStore(std::string root);
    ~ResourceStore();

    // The folder; changing it drops the cache.
    void SetRoot(std::string root);
    const std::string& Root() const { return root; }

    // Files with one of `extensions` (with the dot) can give objects of `produces`.
    // `readsBytes` false leaves File::bytes empty (large files such as videos).
    void RegisterLoader(std::vector<std::string> extensions, AssetType produces, Loader loader, bool readsBytes = true);
    bool HasLoader(std::string_view extension, const AssetType& produces) const;
    // Whether files with `extension` (with the dot, any case) give objects of some kind.
    bool ReadsExtension(std::string_view extension) const;

    std::shared_ptr<EngineObject> Load(std::string_view path, const AssetType& type);

    // An object of `type` made from the bytes of a file that is not in the store
    // (a bundle entry, a download) by the loaders registered for `extension`,
    // never cached. `name` is the file's name, without extension, for the
    // object's name and error messages. Null when no loader makes that type; a
    // malformed file raises std::runtime_error naming it.
    std::shared_ptr<EngineObject> Decode(std::string bytes, std::string_view extension, std::string_view name,
                                         const AssetType& type);
    template <typename T>
    std::shared_ptr<T> Load(std::string_view path) {
        return std::dynamic_pointer_cast<T>(Load(path, AssetType::Of<T>()));
    }

    // Reads the file off the main thread; completes in the next frame's
    // continuation phase (see AttachTo), which waits for a read still running.
    std::shared_ptr<StoreRequest> LoadAsync(std::string path, const AssetType& type);

    // Finishes due asynchronous loads; the attached host calls it every frame.
    void PumpRequests();
    void AttachTo(EngineHost& host);
    void ClearCache();
    // Back to the state of a new process: nothing cached or pending, the root
    // following the running game again. Loaders stay registered.
    void Reset();

private:
    struct LoaderEntry {
        std::vector<std::string> extensions;
        AssetType produces;
        Loader load;
        bool readsBytes;
    };
    struct Candidate {
        std::string fullPath;
        std::string extension;
        size_t loader;
    };
    struct Pending {
        std::string path;
        AssetType type;
        std::uint64_t frame;
        std::vector<Candidate> candidates;
        std::future<std::vector<std::string>> contents;  // bytes of each candidate, read by a worker
        std::shared_ptr<StoreRequest> request;
    };

    void RegisterBuiltIns();
    std::vector<Candidate> FindCandidates(std::string_view path, const AssetType& type) const;
    std::shared_ptr<EngineObject> LoadCandidate(const Candidate& c, std::string_view path, const std::string* bytes);
    static std::string ReadBytes(const std::string& fullPath);

    std::string root;
    bool rootFromApplication = false;
    std::vector<LoaderEntry> loaders;
    std::map<std::pair<std::string, size_t>, std::shared_ptr<EngineObject>> cache;  // (file, loader)
    std::vector<Pending> pending;
};

}  // namespace slidekit::platform
