#include "resources/ResourcesManager.h"

#include "core/containers/ClosestNames.h"
#include "core/data/AssetsNameMapping.h"
#include "core/async/Waits.h"
#include "platform/LogConsole.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TemplateReader.h"
#include "platform/store/ResourceStore.h"
#include "platform/ui/AssetRef.h"
#include "resources/Asset.h"
#include "resources/StoredDataAsset.h"

namespace slidekit::resources {

namespace {

// The condition is named: WaitUntil refuses a lambda owning state written
// inside a co_await, which GCC 12 would destroy twice.
core::Task<void> WaitFor(std::shared_ptr<platform::StoreRequest> request) {
    auto done = [request] { return request->IsDone(); };
    co_await core::WaitUntil(done);
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

ResourcesManager::ResourcesManager() = default;

ResourcesManager::~ResourcesManager() {
    StopRoutines();
    if (mapping) platform::SetAssetResolver(nullptr);
}

void ResourcesManager::SetStore(platform::ResourceStore* value) { store = value; }

platform::ResourceStore& ResourcesManager::Store() const { return store ? *store : platform::ResourceStore::Instance(); }

void ResourcesManager::OnLoad() {
    AddDataAssetLoader(Store());
    auto stored = Store().Load<StoredDataAsset>(core::AssetsNameMapping::ASSET_PATH);
    auto* settings = stored ? dynamic_cast<core::AssetsNameMapping*>(stored->data.get()) : nullptr;
    if (!settings)
        throw NullReferenceError("ResourcesManager: the resource '" + std::string(core::AssetsNameMapping::ASSET_PATH) +
                                 "' is missing or is not an AssetsNameMapping");
    mappingAsset = stored->data;
    mapping = &settings->mapping;
    // The pictures, fonts and clips UI components name are logical names too;
    // a name the mapping does not hold is taken as a store path.
    platform::SetAssetResolver([this](std::string_view name, const platform::AssetType& type) {
        std::string key(name);
        std::string path = mapping && mapping->ContainsKey(key) ? StorePathOf(key) : key;
        return Store().Load(path, type);
    });
    ModuleBase::OnLoad();
}

std::string ResourcesManager::RemoveEx(std::string path) const {
    // The extension the file has, read before the listed ones go: "x.lua.txt"
    // is the text "x.lua", not "x".
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    std::string fileExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(dot) : "";
    for (std::string_view extension : {std::string_view(".txt"), std::string_view(".asset"), std::string_view(".mp3"),
                                       std::string_view(".mp4"), std::string_view(".png"), std::string_view(".jpg"),
                                       platform::TEMPLATE_EXTENSION})
        ReplaceAll(path, extension, "");
    // Every other kind the store reads (sounds, sprite descriptions, clips,
    // controllers, fonts, data files, ...) loses its extension at the end
    // only, or a name mapped to such a file would never be found.
    if (!fileExtension.empty() && path.size() > fileExtension.size() && path.ends_with(fileExtension) &&
        Store().ReadsExtension(fileExtension))
        path.resize(path.size() - fileExtension.size());
    return path;
}

std::string ResourcesManager::StorePathOf(const std::string& assetName) const {
    if (!mapping) throw NullReferenceError("ResourcesManager: the name mapping is not loaded yet");
    const std::string* mapped = mapping->Find(assetName);
    if (!mapped)
        throw core::KeyNotFoundError("no asset named '" + assetName + "' in the name mapping" +
                                     core::ClosestNamesText(assetName, mapping->Keys()));
    std::string path = RemoveEx(*mapped);
    ReplaceAll(path, "Assets/Resources/", "");
    return path;
}

std::shared_ptr<IAsset> ResourcesManager::LoadSync(const std::string& assetName, const AssetTypeHandle& type) {
    auto path = StorePathOf(assetName);
    return std::make_shared<Asset>(type, Store().Load(path, type));
}

core::Task<std::shared_ptr<IAsset>> ResourcesManager::LoadAsync(std::string assetName, AssetTypeHandle type) {
    auto path = StorePathOf(assetName);
    auto request = Store().LoadAsync(path, type);
    co_await WaitFor(request);
    if (!request->Error().empty()) throw std::runtime_error(request->Error());
    co_return std::make_shared<Asset>(type, request->Asset());
}

void ResourcesManager::InstantiateSceneObjectWithCallback(const std::string& assetName,
                                                          core::Callback<void(platform::SceneObject*)> onInstantiated,
                                                          std::string callSite) {
    if (assetName.empty()) {
        platform::Log::Warning("尝试实例化一个名字为空的sceneObject！！！");
        return;
    }
    // Nobody awaits it: a failure is logged when the task ends.
    StartRoutine(Instantiate(assetName, std::move(onInstantiated), std::move(callSite)));
}

core::Task<void> ResourcesManager::Instantiate(std::string assetName,
                                               core::Callback<void(platform::SceneObject*)> onInstantiated,
                                               std::string callSite) {
    std::string path;
    try {
        path = StorePathOf(assetName);
    } catch (const core::KeyNotFoundError& e) {
        throw core::KeyNotFoundError(callSite + e.what());
    }
    auto request = Store().LoadAsync(path, platform::AssetType::Any());
    co_await WaitFor(request);
    if (!request->Error().empty()) throw std::runtime_error(request->Error());
    auto loaded = request->Asset();
    if (!loaded) throw NullReferenceError("InstantiateSceneObjectWithCallback: nothing to copy at '" + path + "'");
    // Only scene objects can be copied here; any other object gives the callback null.
    std::shared_ptr<platform::SceneObject> copy;
    if (auto tree = std::dynamic_pointer_cast<platform::SceneObject>(loaded))
        copy = platform::SceneObject::Instantiate(*tree);
    if (onInstantiated) onInstantiated(copy.get());
}

}  // namespace slidekit::resources
