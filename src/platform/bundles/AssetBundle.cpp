/*
 * Serves assets and scene texts out of a zip archive, opened from a file or from bytes in memory.
 * Both ways end in Open, which lists the entries with their running sizes and then hands the scene
 * texts to the SceneManager. LoadAsset turns a name into an entry index, reads and checks the
 * entry, decodes it and remembers the result weakly. The request types do no work in the
 * background: the load runs inside the first poll made in a later frame. Unload, or else the
 * destructor, takes the scene texts back and closes the archive.
 */
#include "platform/bundles/AssetBundle.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <zip.h>

#include "platform/ContentLimits.h"
#include "platform/GameClock.h"
#include "platform/LogConsole.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/ResourceStore.h"

namespace slidekit::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view MANIFEST_EXTENSION = ".manifest";
constexpr std::string_view SCENE_EXTENSION = ".scene";

std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which the bytes of a UTF-8
    // name can have as plain char.
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

std::string FileName(std::string_view entry) {
    auto slash = entry.find_last_of('/');
    return std::string(slash == std::string_view::npos ? entry : entry.substr(slash + 1));
}

std::string Stem(std::string_view entry) { return fs::path(FileName(entry)).stem().string(); }

// In lower case, so "Level1.SCENE" counts as a scene. A file named just ".scene" has no extension
// for std::filesystem and does not.
std::string Extension(std::string_view entry) { return Lower(fs::path(FileName(entry)).extension().string()); }

}  // namespace

bool AssetBundleCreateRequest::IsDone() const {
    // A request made in frame 10 stays open for the rest of that frame and finishes at the first
    // poll in frame 11 or later; that poll blocks for the whole load.
    if (!done && Clock().frameCount > frame) Finish();
    return done;
}

std::shared_ptr<AssetBundle> AssetBundleCreateRequest::assetBundle() const {
    IsDone();
    return bundle;
}

void AssetBundleCreateRequest::Finish() const {
    // Set before the load, so a poll from within it starts no second one and a failed load is not
    // repeated.
    done = true;
    bundle = AssetBundle::LoadFromFile(path);
}

bool AssetBundleRequest::IsDone() const {
    if (!done && Clock().frameCount > frame) Finish();
    return done;
}

std::shared_ptr<EngineObject> AssetBundleRequest::asset() const {
    IsDone();
    return object;
}

const std::string& AssetBundleRequest::Error() const {
    IsDone();
    return error;
}

void AssetBundleRequest::Finish() const {
    done = true;
    // If the bundle is gone by now, the request ends with no object and an empty error.
    auto owner = bundle.lock();
    if (!owner) return;
    try {
        object = owner->LoadAsset(name, type);
    } catch (const std::exception& e) {
        // The exception ends here as text for Error(), whereas a direct call of LoadAsset lets it
        // through.
        error = e.what();
    }
}

AssetBundle::AssetBundle(struct zip* opened, std::vector<std::uint8_t> bytes, std::string name)
    : EngineObject(std::move(name)), archive(opened), memory(std::move(bytes)) {
    zip_int64_t count = zip_get_num_entries(archive, 0);
    std::uint64_t stated = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        entryNames.emplace_back(entry ? entry : "");
        zip_stat_t stat;
        zip_stat_init(&stat);
        // A running total, held at UINT64_MAX on overflow: sizes 10, 20 and 30 give 10, 30 and 60,
        // so a bundle limit of 50 refuses the third entry in whatever order they are read. An
        // entry without a stated size repeats the total before it, which keeps the indexes
        // aligned.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
            stated = stated + stat.size < stated ? UINT64_MAX : stated + stat.size;
        inflatedUpTo.push_back(stated);
    }
}

AssetBundle::~AssetBundle() {
    // Null after Unload, which has done both steps already. Otherwise the archive is closed here,
    // before the member buffer it may read from is destroyed.
    if (archive) {
        SceneManager::Instance().RemoveSceneTexts(this);
        zip_discard(archive);
    }
}

std::shared_ptr<AssetBundle> AssetBundle::Open(struct zip* opened, std::vector<std::uint8_t> bytes, std::string name) {
    std::shared_ptr<AssetBundle> bundle(new AssetBundle(opened, std::move(bytes), std::move(name)));
    try {
        bundle->OfferScenes();
    } catch (const std::exception& e) {
        // A scene entry that cannot be read makes the archive unreadable as a whole.
        Log::Error(e.what());
        // Dropping the bundle runs its destructor, which takes back the scene texts added so far
        // and closes the archive.
        return nullptr;
    }
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return nullptr;
    int error = 0;
    struct zip* opened = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!opened) return nullptr;
    return Open(opened, {}, fs::path(path).filename().string());
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(std::string path) {
    std::error_code ec;
    // A missing file is not refused here: it still gives a request, which ends with a null bundle.
    if (path.empty() || fs::is_directory(path, ec)) return nullptr;
    auto request = std::make_shared<AssetBundleCreateRequest>();
    request->path = std::move(path);
    request->frame = Clock().frameCount;
    return request;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<std::uint8_t> bytes, std::string name) {
    // libzip would take no bytes for a new, empty archive; a bundle is at least its end record.
    if (bytes.size() < 22) return nullptr;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer to the vector; libzip does not free it.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return nullptr;
    }
    struct zip* opened = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!opened) {
        // After a failed open the source still belongs to the caller; after a successful one the
        // archive owns it.
        zip_source_free(source);
        return nullptr;
    }
    // The vector's buffer moves with it, so the source keeps pointing at live bytes.
    return Open(opened, std::move(bytes), std::move(name));
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> scenes;
    for (const auto& entry : entryNames)
        if (Extension(entry) == SCENE_EXTENSION) scenes.push_back(Stem(entry));
    return scenes;
}

void AssetBundle::OfferScenes() {
    for (size_t i = 0; i < entryNames.size(); ++i)
        if (Extension(entryNames[i]) == SCENE_EXTENSION)
            SceneManager::Instance().AddSceneText(this, Stem(entryNames[i]), ReadEntry(static_cast<int>(i)),
                                                  Name() + ":" + entryNames[i]);
}

int AssetBundle::FindEntry(std::string_view name) const {
    // A directory entry such as "ui/" has an empty file name, which an empty name would match
    // below.
    if (name.empty()) return -1;
    // Three full passes from strict to loose, so an exact path beats a looser match earlier in the
    // archive: "ui/icon.png" is found by that path, by "icon.png" or by "icon". Within a pass the
    // first entry wins, and case counts.
    for (size_t i = 0; i < entryNames.size(); ++i)
        if (entryNames[i] == name) return static_cast<int>(i);
    for (size_t i = 0; i < entryNames.size(); ++i)
        if (FileName(entryNames[i]) == name) return static_cast<int>(i);
    for (size_t i = 0; i < entryNames.size(); ++i)
        if (Stem(entryNames[i]) == name) return static_cast<int>(i);
    return -1;
}

std::string AssetBundle::ReadEntry(int index) {
    const std::string& entry = entryNames[static_cast<size_t>(index)];
    auto fail = [&](const std::string& reason) {
        throw std::runtime_error("bundle '" + Name() + "': entry '" + entry + "' " + reason);
    };
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        fail("cannot be read: " + std::string(zip_strerror(archive)));
    // The sizes are the archive's claims: a bomb is refused before anything is
    // inflated, and the read below never goes past the claim.
    const auto& limits = ContentLimits::Current();
    if (stat.size > limits.bundleEntryBytes)
        fail("inflates to " + std::to_string(stat.size) + " bytes, over the limit of " +
             std::to_string(limits.bundleEntryBytes) + " bytes per entry");
    // The division drops the fraction: with a limit of 100, a ratio of 100.9 passes and 101 is
    // refused. A compressed size of zero is caught first, as it cannot be divided by.
    if (stat.size > ContentLimits::RATIO_FLOOR_BYTES && (stat.valid & ZIP_STAT_COMP_SIZE) &&
        (stat.comp_size == 0 || stat.size / stat.comp_size > limits.bundleRatio))
        fail("inflates " + std::to_string(stat.comp_size) + " bytes to " + std::to_string(stat.size) +
             ", a ratio over the limit of " + std::to_string(limits.bundleRatio));
    if (inflatedUpTo[static_cast<size_t>(index)] > limits.bundleBytes)
        fail("takes the bundle's entries past the limit of " + std::to_string(limits.bundleBytes) +
             " inflated bytes per bundle");
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) fail("cannot be read: " + std::string(zip_strerror(archive)));
    // Read to the end, one byte past the stated size: the checksum is verified only
    // there. The stated size is the archive's claim, so the buffer grows with what
    // actually arrives instead of being set aside from it.
    constexpr size_t FIRST_READ = 64 * 1024;
    // For a stated 100000 bytes the limit is 100001: the buffer starts at 65536 and grows to
    // 100001, and the spare byte gives zip_fread room to meet the end and return 0. If that byte
    // gets filled, the entry is larger than stated.
    const size_t limit = static_cast<size_t>(stat.size) + 1;
    std::string bytes;
    size_t got = 0;
    bool damaged = false, noMemory = false;
    try {
        bytes.resize(std::min(limit, FIRST_READ));
        for (;;) {
            if (got == bytes.size()) {
                if (got == limit) {
                    damaged = true;  // more than it stated
                    break;
                }
                bytes.resize(std::min(limit, bytes.size() * 2));
            }
            zip_int64_t n = zip_fread(file, bytes.data() + got, bytes.size() - got);
            if (n < 0) damaged = true;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
    } catch (const std::bad_alloc&) {
        // Only noted, so that the entry is closed before fail throws.
        noMemory = true;
    }
    int closed = zip_fclose(file);
    if (noMemory) fail("of " + std::to_string(stat.size) + " bytes cannot be held in memory");
    if (damaged || closed != 0 || got != stat.size) fail("is damaged");
    bytes.resize(got);
    return bytes;
}

std::shared_ptr<EngineObject> AssetBundle::LoadAsset(std::string_view name, const AssetType& type) {
    if (!archive) return nullptr;
    int index = FindEntry(name);
    if (index < 0) return nullptr;
    // Keyed by index, so "icon" and "ui/icon.png" share one object; the type belongs to the key
    // because it takes part in the decoding.
    auto key = std::make_pair(index, type.type);
    if (auto it = loaded.find(key); it != loaded.end())
        if (auto object = it->second.lock(); object && !object->IsDestroyed()) return object;
    const std::string& entry = entryNames[static_cast<size_t>(index)];
    std::string extension = Extension(entry);
    std::shared_ptr<EngineObject> object;
    if (extension == MANIFEST_EXTENSION) {
        auto manifest = AssetBundleManifest::FromJson(ReadEntry(index), Name() + ":" + entry);
        // A manifest asked for as an unrelated type gives null, and null is not remembered.
        if (type.isA(*manifest)) object = manifest;
    } else {
        // For "ui/icon.png" in a bundle named "base" this is "base:ui/icon".
        std::string where = Name() + ":" + (fs::path(entry).parent_path() / Stem(entry)).generic_string();
        object = ResourceStore::Instance().Decode(ReadEntry(index), extension, where, type);
        // Templates keep the root name they carry.
        if (object && !dynamic_cast<SceneObject*>(object.get())) object->SetName(Stem(entry));
    }
    if (object) loaded[key] = object;
    return object;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string name, const AssetType& type) {
    auto request = std::make_shared<AssetBundleRequest>();
    request->bundle = std::static_pointer_cast<AssetBundle>(shared_from_this());
    request->name = std::move(name);
    request->type = type;
    request->frame = Clock().frameCount;
    return request;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (!archive) return;
    SceneManager::Instance().RemoveSceneTexts(this);
    // Closed before the buffer is cleared, since an archive opened from memory reads from it. The
    // null pointer then turns a second Unload and later LoadAsset calls into early returns.
    zip_discard(archive);
    archive = nullptr;
    memory.clear();
    // Without the flag the objects live on with whoever holds them, and the bundle merely forgets
    // them.
    if (unloadAllLoadedObjects)
        for (auto& [key, weak] : loaded)
            if (auto object = weak.lock()) SceneObject::DestroyImmediate(object.get());
    loaded.clear();
}

Hash128 AssetBundle::ContentHash() {
    ContentHasher hasher;
    // After Unload no entry is added, so the result is the hash of nothing. An entry that is
    // damaged or over a limit makes ReadEntry throw, and no hash is returned.
    for (size_t i = 0; archive && i < entryNames.size(); ++i) {
        std::string bytes = ReadEntry(static_cast<int>(i));
        hasher.AddEntry(entryNames[i], {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    }
    return hasher.Finish();
}

}  // namespace slidekit::platform
