/*
 * Keeps one live bundle per full path and brings in its dependencies, with reference counts that
 * decide when each is closed. Initialize loads the manifest bundle, without which Obtain refuses
 * other names. Load and LoadAsync share LoadInternal: Obtain finds or creates the bundle,
 * LoadDependencies does the same down the graph, and deferred ones wait in _ready2Load. Update
 * starts queued loads up to the limit, polls the live bundles, and moves done, unreferenced ones
 * to _unusedBundles to be unloaded. Without regular calls to it, queued loads are not started.
 */
#include "resources/bundles/BundleLoader.h"

#include <algorithm>
#include <filesystem>

#include "platform/LogConsole.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/AssetBundleManifest.h"
#include "resources/bundles/Bundle.h"

namespace slidekit::resources {

namespace {

bool IsUrl(const std::string& path) {
    for (const char* scheme : {"http://", "https://", "file://", "ftp://"})
        if (path.starts_with(scheme)) return true;
    return false;
}

}  // namespace

// Compares whole segments between / or \, so "a/../b" is caught while "a..b" passes. Both
// separators count on every platform.
bool LeavesFolder(const std::string& name) {
    if (name.starts_with('/') || name.starts_with('\\') || std::filesystem::path(name).is_absolute()) return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

std::optional<std::vector<std::string>> BundleLoader::GetAllDependencies(const std::string& bundle) const {
    if (!manifest) return std::nullopt;
    return manifest->GetAllDependencies(bundle);
}

void BundleLoader::Initialize(const std::string& path, const std::string& platform, core::Action onSuccess,
                              core::Callback<void(const std::string&)> onError) {
    dataPath = path;
    auto bundle = LoadInternal(platform, true, true);
    if (!bundle) {
        if (onError) onError("the manifest bundle '" + platform + "' cannot be loaded");
        return;
    }
    bundle->SetCompleted(AssetCompleted::Unique([this, onSuccess, onError](IAsset* done) {
        auto* self = static_cast<Bundle*>(done);
        // Released on every path, so the next update unloads the manifest bundle.
        auto fail = [&](const std::string& error) {
            self->Release();
            if (onError) onError(error);
        };
        if (self->Error()) return fail(*self->Error());
        auto opened = self->assetBundle();
        if (!opened) return fail(self->Name().value_or("") + " LoadFromFile failed.");
        std::shared_ptr<platform::AssetBundleManifest> found;
        try {
            found = opened->LoadAsset<platform::AssetBundleManifest>("AssetBundleManifest");
        } catch (const std::exception& e) {
            return fail(e.what());  // malformed, or its dependencies form a cycle
        }
        if (!found) return fail(self->Name().value_or("") + ": the bundle holds no AssetBundleManifest");
        manifest = found;
        // Bundle::Unload calls Unload(true), which would destroy the manifest object just taken.
        // Closing with false here and clearing the asset leaves nothing for that later call.
        opened->Unload(false);
        self->SetAsset(nullptr);
        self->Release();
        if (onSuccess) onSuccess();
    }));
}

std::shared_ptr<Bundle> BundleLoader::Load(const std::string& assetBundleName) {
    return LoadInternal(assetBundleName, false, false);
}

std::shared_ptr<Bundle> BundleLoader::LoadAsync(const std::string& assetBundleName) {
    return LoadInternal(assetBundleName, false, true);
}

std::shared_ptr<Bundle> BundleLoader::LoadInternal(const std::string& assetBundleName, bool isManifest, bool async) {
    auto found = Obtain(assetBundleName, isManifest, async);
    if (!found.bundle) return nullptr;
    // A bundle that was live already got its dependencies when it was created. The manifest bundle
    // is left out because the dependency lists are read from the manifest inside it.
    if (found.created && !isManifest) LoadDependencies(found.bundle, found.name, async);
    found.bundle->Retain();
    return found.bundle;
}

// Hands out the bundle without a reference, so the caller must Retain it before an Update can
// retire it. The name returned is the remapped one, which the manifest lookups in LoadDependencies
// need.
BundleLoader::Obtained BundleLoader::Obtain(const std::string& assetBundleName, bool isManifest, bool async) {
    if (assetBundleName.empty()) {
        platform::Log::Error("assetBundleName == null");
        return {};
    }
    std::string name = assetBundleName;
    if (!isManifest) {
        if (!manifest) {
            platform::Log::Error("Please initialize AssetBundleManifest by calling Bundles.Initialize()");
            return {};
        }
        name = RemapVariantName(name);
    }
    if (LeavesFolder(name)) {
        platform::Log::ErrorFormat("bundle '{0}' is refused: its name is absolute or steps out of the bundle folder",
                                   {name});
        return {};
    }
    std::string path = GetDataPath(name) + name;
    if (auto it = liveByPath.find(path); it != liveByPath.end()) return {it->second, false, std::move(name)};
    std::shared_ptr<Bundle> bundle;
    // The folder decides here, not async: a synchronous load from a URL still gets a WebBundle,
    // which BundleAsset::Load reports as downloading until it is done.
    if (IsUrl(path)) {
        auto web = std::make_shared<WebBundle>();
        web->hash = manifest ? manifest->GetAssetBundleHash(name) : platform::Hash128{};
        web->cache = !isManifest;
        bundle = web;
    } else if (async) {
        bundle = std::make_shared<BundleAsync>();
    } else {
        bundle = std::make_shared<Bundle>();
    }
    bundle->SetName(path);
    _bundles.push_back(bundle);
    liveByPath.emplace(path, bundle);
    bool deferred = dynamic_cast<BundleAsync*>(bundle.get()) || dynamic_cast<WebBundle*>(bundle.get());
    // A limit of zero or less turns the queue off, and the load starts right here.
    if (MAX_LOAD_SIZE_PERFREME > 0 && deferred)
        _ready2Load.push_back(bundle);
    else
        bundle->Load();
    return {std::move(bundle), true, std::move(name)};
}

// Depth first through the direct dependencies, in manifest order, creating
// each bundle once: the same bundles in the same order as loading every
// indirect dependency of every bundle, in time linear in the graph. An explicit
// stack, because a chain may be far deeper than the call stack.
void BundleLoader::LoadDependencies(const std::shared_ptr<Bundle>& root, const std::string& name, bool async) {
    struct Step {
        Bundle* bundle;
        std::vector<std::string> names;  // its direct dependencies as the manifest lists them
        std::size_t next = 0;
    };
    std::vector<Step> path{{root.get(), manifest->GetDirectDependencies(name)}};
    while (!path.empty()) {
        Step& step = path.back();
        if (step.next == step.names.size()) {
            path.pop_back();
            continue;
        }
        Bundle* owner = step.bundle;
        auto found = Obtain(step.names[step.next++], false, async);
        // Obtain has logged the refusal; the owner still loads, without this dependency.
        if (!found.bundle) continue;
        // One reference per owner, whether the bundle is new or not: with A needing B and C, and
        // both needing D, D is created once and ends with two.
        found.bundle->Retain();
        owner->dependencies.push_back(found.bundle);
        if (found.created) path.push_back({found.bundle.get(), manifest->GetDirectDependencies(found.name)});
    }
}

// Picks the edition whose variant comes first in activeVariants; on a tie the earlier edition
// stays. With hd, sd active and editions ui.sd, ui.hd, both "ui" and "ui.sd" are cut to the base
// "ui"; ui.sd leads with rank 1, then ui.hd replaces it with rank 0.
std::string BundleLoader::RemapVariantName(const std::string& name) const {
    std::string base = name.substr(0, name.find('.'));
    const std::string* best = nullptr;
    int bestRank = 0;
    static const std::vector<std::string> none;
    for (const auto& entry : manifest ? manifest->GetEditions(base) : none) {
        auto dot = entry.find('.');
        std::string variant = dot == std::string::npos ? std::string() : entry.substr(dot + 1);
        auto it = std::find(activeVariants.begin(), activeVariants.end(), variant);
        int rank = it == activeVariants.end() ? RANK_NOT_ACTIVE : static_cast<int>(it - activeVariants.begin());
        if (!best || rank < bestRank) {
            best = &entry;
            bestRank = rank;
        }
    }
    if (!best) return name;
    if (bestRank == RANK_NOT_ACTIVE)
        platform::Log::Warning("Ambiguous asset bundle variant chosen because there was no matching active variant: " +
                               *best);
    return *best;
}

std::string BundleLoader::GetDataPath(const std::string& bundleName) const {
    // Overrides are asked in list order and the first answer wins.
    for (const auto& override : overrides)
        if (override)
            if (auto path = override(bundleName)) return *path;
    return dataPath;
}

void BundleLoader::Unload(const std::shared_ptr<Bundle>& bundle) {
    if (!bundle) return;
    bundle->Release();
    auto waiting = std::find_if(_unusedBundles.begin(), _unusedBundles.end(),
                                [&](auto& b) { return b->Name() == bundle->Name(); });
    // The bundle is found here only while Update is collecting; taking it off the list keeps
    // Update from unloading it twice.
    if (waiting == _unusedBundles.end()) return;
    auto keep = *waiting;
    _unusedBundles.erase(waiting);
    keep->Unload();
}

void BundleLoader::Unload(const std::string& assetBundleName) {
    // liveByPath is keyed by full path, the value of Name(), not by the short name that Load
    // takes.
    if (auto it = liveByPath.find(assetBundleName); it != liveByPath.end()) Unload(std::shared_ptr<Bundle>(it->second));
}

void BundleLoader::Update() {
    if (MAX_LOAD_SIZE_PERFREME > 0) {
        if (!_ready2Load.empty() && static_cast<int>(_loading.size()) < MAX_LOAD_SIZE_PERFREME) {
            // The bound is read anew at every step: each start takes a slot.
            for (int i = 0; i < std::min(MAX_LOAD_SIZE_PERFREME - static_cast<int>(_loading.size()),
                                         static_cast<int>(_ready2Load.size()));) {
                // i stays 0, since each step erases the front. With a limit of 4, 3 loading and 5
                // queued, the bound is min(1, 5) = 1, and after one start it is 0.
                auto bundle = _ready2Load[static_cast<size_t>(i)];
                if (bundle->LoadState() == LoadState::Init) {
                    bundle->Load();
                    _loading.push_back(bundle);
                }
                // One that is no longer waiting (a synchronous load finished it) takes no slot.
                _ready2Load.erase(_ready2Load.begin() + i);
            }
        }
        // Comes after the starts, so a slot freed here serves the next Update.
        std::erase_if(_loading, [](auto& b) {
            return b->LoadState() == LoadState::Loaded || b->LoadState() == LoadState::Unload;
        });
    }
    RetireUnused();
    auto unused = std::move(_unusedBundles);
    _unusedBundles.clear();
    for (auto& b : unused) b->Unload();
}

// Retired bundles are squeezed out in one pass (erasing each would make a long
// chain quadratic). A completion callback run by Update may load more bundles:
// they are appended and walked in this same pass. The slots already passed
// hold copies, never empty pointers, for anything that looks at the list meanwhile.
void BundleLoader::RetireUnused() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _bundles.size(); ++i) {
        auto bundle = _bundles[i];
        bundle->Update();
        // A bundle still queued is not done, so one that nobody wants any more is loaded first and
        // retired afterwards.
        if (bundle->IsDone() && bundle->RefCount() <= 0) {
            _unusedBundles.push_back(bundle);
            // A dependency later in _bundles can drop to zero and be retired in this same pass; an
            // earlier one waits for the next Update.
            for (auto& dependency : bundle->dependencies) dependency->Release();
            bundle->dependencies.clear();
            // From here on a load of the same path makes a new bundle and does not pick up one
            // that is about to be unloaded.
            liveByPath.erase(bundle->Name().value_or(""));
        } else {
            // With A, B, C and B retired, C moves to slot 1 and the resize keeps two.
            if (kept != i) _bundles[kept] = bundle;
            ++kept;
        }
    }
    _bundles.resize(kept);
}

}  // namespace slidekit::resources
