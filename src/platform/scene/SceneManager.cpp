#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

#include "platform/ApplicationInfo.h"
#include "platform/EngineHost.h"
#include "platform/FrameProfiler.h"
#include "platform/LogConsole.h"
#include "platform/scene/TemplateReader.h"

namespace slidekit::platform {

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> list;
    for (auto& r : roots) list.push_back(r.get());
    return list;
}

Scene::~Scene() {
    // Roots that someone still holds must not point at a scene that is gone.
    for (auto& r : roots) r->scene = nullptr;
}

void Scene::AddRoot(const std::shared_ptr<SceneObject>& object) {
    if (!object || object->IsDestroyed()) return;
    // The argument may refer to the very list entry that Detach erases, so a copy holds the object
    // through the move. Behaviours are refreshed last, because their activity is read through the
    // scene link set here.
    auto keep = object;
    keep->Detach();
    keep->scene = this;
    roots.push_back(keep);
    keep->RefreshBehaviours();
}

SceneManager& SceneManager::Instance() {
    // Never destroyed: objects still in a scene at exit may hold script and module
    // state that static destruction has already taken down.
    static SceneManager* manager = new SceneManager;
    return *manager;
}

SceneManager::SceneManager() {
    scenes.push_back(std::make_unique<Scene>("Untitled"));
    active = scenes.back().get();
}

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= SceneCount()) return nullptr;
    return scenes[static_cast<size_t>(index)].get();
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (auto& s : scenes)
        if (s->Name() == name) return s.get();
    return nullptr;
}

bool SceneManager::SetActiveScene(std::string_view name) {
    auto* scene = GetSceneByName(name);
    if (!scene) return false;
    active = scene;
    return true;
}

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    builders[std::move(name)] = std::move(builder);
}

void SceneManager::AddSceneText(const void* owner, std::string name, std::string text, std::string fileName) {
    sceneTexts.push_back({owner, std::move(name), std::move(text), std::move(fileName)});
}

void SceneManager::RemoveSceneTexts(const void* owner) {
    std::erase_if(sceneTexts, [owner](const SceneText& t) { return t.owner == owner; });
}

std::string SceneManager::SceneFile(std::string_view name) const {
    const auto& folder = ApplicationInfo::Current().gameFolder;
    if (folder.empty() || name.empty()) return {};
    // Scene names come from scripts and downloaded manifests: they stay inside Scenes/.
    auto relative = std::filesystem::path(std::string(name) + ".scene").lexically_normal();
    // Normalizing folds inner steps, so a climb out shows at the front: 'a/../b' becomes 'b.scene'
    // and passes, 'a/../../b' becomes '../b.scene' and is refused. The suffix keeps the path from
    // being empty, so its first element can be read.
    if (relative.is_absolute() || relative.has_root_name() || *relative.begin() == "..") return {};
    std::filesystem::path file = std::filesystem::path(folder) / "Scenes" / relative;
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) ? file.string() : std::string();
}

bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    auto builder = builders.find(name);
    std::vector<std::shared_ptr<SceneObject>> roots;
    auto offered = std::find_if(sceneTexts.rbegin(), sceneTexts.rend(), [name](auto& t) { return t.name == name; });
    if (builder == builders.end() && offered != sceneTexts.rend()) {
        roots = ReadScene(offered->text, offered->fileName);
    } else if (builder == builders.end()) {
        std::string file = SceneFile(name);
        if (file.empty()) {
            Log::ErrorFormat("LoadScene: no scene named '{0}'", {name});
            return false;
        }
        // Read before anything changes, so a malformed file leaves the scenes as they were.
        roots = ReadSceneFile(file);
    }
    if (mode == LoadSceneMode::Single) UnloadAll();
    scenes.push_back(std::make_unique<Scene>(std::string(name)));
    Scene* scene = scenes.back().get();
    if (mode == LoadSceneMode::Single) {
        active = scene;
        std::erase_if(scenes, [scene](auto& s) { return s.get() != scene; });
    }
    // In single mode the new scene is already active, so SceneObject::Create inside a builder
    // places objects in it. In additive mode the active scene is unchanged, and only objects added
    // to the scene passed in land there.
    if (builder != builders.end())
        builder->second(*scene);
    else
        for (auto& root : roots) scene->AddRoot(root);
    return true;
}

std::shared_ptr<SceneLoadRequest> SceneManager::LoadSceneAsync(std::string name, LoadSceneMode mode) {
    auto request = std::make_shared<SceneLoadRequest>();
    pendingLoads.push_back({std::move(name), mode, Clock().frameCount, request});
    return request;
}

void SceneManager::PumpAsyncLoads() {
    if (pendingLoads.empty()) return;
    auto frame = Clock().frameCount;
    // Due requests leave the queue before one is run, because loading can queue further loads. A
    // request made in frame 10 is due once the counter reads 11.
    std::vector<PendingLoad> due;
    std::erase_if(pendingLoads, [&](PendingLoad& p) {
        if (p.frame >= frame) return false;
        due.push_back(std::move(p));
        return true;
    });
    for (auto& p : due) {
        // Nobody is there to catch a read error: it is logged and the request still ends.
        try {
            p.request->succeeded = LoadScene(p.name, p.mode);
        } catch (const std::exception& e) {
            Log::ErrorFormat("LoadSceneAsync: scene '{0}' failed to load: {1}", {p.name, e.what()});
        }
        p.request->isDone = true;
    }
}

void SceneManager::DestroyRoots(Scene& scene) {
    scene.loaded = false;
    while (!scene.roots.empty()) {
        auto roots = scene.roots;
        for (auto& r : roots) SceneObject::DestroyImmediate(r.get());
        // Objects made meanwhile land in this scene, now unloaded: their behaviours
        // never start, so destroying them makes no more, and the walk ends.
        std::erase_if(scene.roots, [](auto& r) {
            // A root whose own destruction is still running further up the call stack is marked
            // but not yet detached, and DestroyImmediate passes over it. Dropping it here lets the
            // loop end, and clearing its scene makes its later Detach do nothing.
            if (!r->IsDestroyed()) return false;
            r->scene = nullptr;
            return true;
        });
    }
}

void SceneManager::UnloadAll() {
    for (auto& s : scenes) DestroyRoots(*s);
}

bool SceneManager::UnloadScene(std::string_view name) {
    auto* scene = GetSceneByName(name);
    if (!scene) return false;
    if (scenes.size() == 1) {
        Log::ErrorFormat("UnloadScene: '{0}' is the only loaded scene and stays", {name});
        return false;
    }
    DestroyRoots(*scene);
    std::erase_if(scenes, [scene](auto& s) { return s.get() == scene; });
    if (active == scene) active = scenes.front().get();
    return true;
}

void SceneManager::AttachTo(EngineHost& host) {
    host.AddPhaseHandler(FramePhase::FrameTick, 0, "Behaviours", [this] { RunFrameTick(); });
    host.AddPhaseHandler(FramePhase::AfterFrameTick, 0, "Behaviours", [this] { RunAfterFrameTick(); });
    host.AddPhaseHandler(FramePhase::EndOfFrame, 0, "Late destruction", [this] { RunEndOfFrame(); });
}

void SceneManager::Track(Behaviour& behaviour) {
    behaviours.push_back({&behaviour, std::static_pointer_cast<Behaviour>(behaviour.shared_from_this())});
}

void SceneManager::Notify(Behaviour& behaviour, void (Behaviour::*notification)(), const char* what) {
    try {
        (behaviour.*notification)();
    } catch (const std::exception& e) {
        auto* owner = behaviour.GetSceneObject();
        Log::ErrorFormat("{0} of {1} on '{2}' failed: {3}",
                         {what, behaviour.KindName(), owner ? owner->Name() : std::string(), e.what()});
    }
}

// The behaviour list is walked by index, never copied: behaviours made during a
// pass are appended past its end (they join from the next frame), and none is
// erased while a pass runs, so an index stays valid. A behaviour is read through
// its pointer only while its weak reference shows it alive (all of this is on
// the main thread), and held strongly only while it is notified, since it may
// destroy itself. The dead are dropped at the next frame tick after one is seen.
Behaviour* SceneManager::LiveBehaviour(std::size_t index) {
    if (index >= behaviours.size()) return nullptr;  // emptied during the pass (a reset)
    const TrackedBehaviour& tracked = behaviours[index];
    if (tracked.weak.expired() || tracked.raw->IsDestroyed()) {
        deadBehaviours = true;
        return nullptr;
    }
    return tracked.raw;
}

void SceneManager::NotifyAt(std::size_t index, void (Behaviour::*notification)(), const char* what) {
    if (auto b = behaviours[index].weak.lock()) Notify(*b, notification, what);
}

void SceneManager::RunFrameTick() {
    PumpAsyncLoads();
    if (std::exchange(deadBehaviours, false))
        std::erase_if(behaviours, [](const TrackedBehaviour& t) { return t.weak.expired() || t.raw->IsDestroyed(); });
    const std::size_t count = behaviours.size();
    {
        ProfileScope profiled("Behaviour start", "behaviours");
        for (std::size_t i = 0; i < count; ++i)
            if (Behaviour* b = LiveBehaviour(i); b && !b->started && b->IsActiveAndEnabled()) {
                b->started = true;
                NotifyAt(i, &Behaviour::OnStart, "OnStart");
            }
    }
    ProfileScope profiled("Behaviour frame tick", "behaviours");
    for (std::size_t i = 0; i < count; ++i)
        if (Behaviour* b = LiveBehaviour(i); b && b->started && !b->noFrameCode && b->IsActiveAndEnabled())
            NotifyAt(i, &Behaviour::OnFrame, "OnFrame");
}

void SceneManager::RunAfterFrameTick() {
    ProfileScope profiled("Behaviour after-frame tick", "behaviours");
    const std::size_t count = behaviours.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Behaviour* b = LiveBehaviour(i); b && b->started && !b->noAfterFrameCode && b->IsActiveAndEnabled())
            NotifyAt(i, &Behaviour::OnAfterFrame, "OnAfterFrame");
}

void SceneManager::DestroyAtEndOfFrame(EngineObject* object) {
    if (IsAlive(object)) lateDestroy.push_back(object->weak_from_this());
}

void SceneManager::RunEndOfFrame() {
    // Destructions asked by OnDestroy handlers run in the same pass.
    while (!lateDestroy.empty()) {
        auto batch = std::move(lateDestroy);
        lateDestroy.clear();
        for (auto& w : batch)
            if (auto object = w.lock()) SceneObject::DestroyImmediate(object.get());
    }
}

void SceneManager::Reset() {
    UnloadAll();
    scenes.clear();
    scenes.push_back(std::make_unique<Scene>("Untitled"));
    active = scenes.back().get();
    behaviours.clear();
    deadBehaviours = false;
    lateDestroy.clear();
    pendingLoads.clear();
    sceneTexts.clear();
}

}  // namespace slidekit::platform
