#pragma once
// Scenes and the scene tree's part of the frame. Attached to an engine host,
// each frame runs, within the host's phases:
//   FrameTick:      OnStart of every behaviour that is active and enabled and has
//                   not started, then OnFrame of every started one, in the order
//                   the behaviours were created;
//   AfterFrameTick: OnAfterFrame of the same behaviours;
//   EndOfFrame:     the destructions asked with SceneObject::Destroy, in the
//                   order asked.
// OnCreate, OnEnable, OnDisable and OnDestroy run at once, when the change that
// causes them happens. A behaviour created during a phase joins from the next
// frame. An error thrown by a behaviour is logged and the others still run.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace slidekit::platform {

class EngineHost;

enum class LoadSceneMode { Single = 0, Additive = 1 };

class Scene {
public:
    explicit Scene(std::string name) : name(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();
    const std::string& Name() const { return name; }
    bool IsLoaded() const { return loaded; }
    int RootCount() const { return static_cast<int>(roots.size()); }
    std::vector<SceneObject*> Roots() const;
    // Makes a detached tree a root of this scene.
    void AddRoot(const std::shared_ptr<SceneObject>& object);

private:
    friend class SceneObject;
    friend class SceneManager;
    std::string name;
    bool loaded = true;
    std::vector<std::shared_ptr<SceneObject>> roots;
};

// An asynchronous scene load; done from the next frame on.
struct SceneLoadRequest {
    bool isDone = false;
    bool succeeded = false;
};

class SceneManager {
public:
    using SceneBuilder = std::function<void(Scene&)>;

    static SceneManager& Instance();

    // The scene new objects go to; there is always one.
    Scene& ActiveScene() { return *active; }
    bool SetActiveScene(std::string_view name);
    int SceneCount() const { return static_cast<int>(scenes.size()); }
    Scene* GetSceneAt(int index) const;
    Scene* GetSceneByName(std::string_view name) const;

    // A scene made by code; takes precedence over a scene file of the same name.
    void RegisterScene(std::string name, SceneBuilder builder);
    // A scene whose file text another owner holds (an open asset bundle). It is
    // found after the scenes made by code and before the game folder's files;
    // of two owners offering one name, the later one wins. `fileName` names the
    // text in error messages.
    void AddSceneText(const void* owner, std::string name, std::string text, std::string fileName);
    // Withdraws every scene text the owner offered.
    void RemoveSceneTexts(const void* owner);
    // Loads a registered scene, or the file Scenes/<name>.scene of the game folder
    // (a JSON object whose "objects" lists root trees in the template form). In
    // single mode every loaded scene is unloaded first and the new one becomes
    // active. An unknown name, or one reaching outside Scenes/, is logged and
    // returns false with nothing changed.
    bool LoadScene(std::string_view name, LoadSceneMode mode);
    // Loads in the next frame. A scene file that fails to read is logged and the
    // request ends done and not succeeded.
    std::shared_ptr<SceneLoadRequest> LoadSceneAsync(std::string name, LoadSceneMode mode);
    // Destroys the scene's objects. The last loaded scene cannot be unloaded.
    bool UnloadScene(std::string_view name);

    // Adds this tree's work to the host's phases (the host calls it on creation).
    void AttachTo(EngineHost& host);

    // The phase bodies, public for hosts that drive the tree themselves.
    void RunFrameTick();
    void RunAfterFrameTick();
    void RunEndOfFrame();

    void DestroyAtEndOfFrame(EngineObject* object);

    // Destroys every scene and starts again with one empty active scene (tests).
    void Reset();

private:
    friend class SceneObject;
    SceneManager();
    void Track(Behaviour& behaviour);
    // The behaviour at `index` when it is alive and not destroyed, else null.
    Behaviour* LiveBehaviour(std::size_t index);
    // Notifies the behaviour at `index`, held alive for the call.
    void NotifyAt(std::size_t index, void (Behaviour::*notification)(), const char* what);
    // Runs one notification; an error is logged so the other behaviours still run.
    static void Notify(Behaviour& behaviour, void (Behaviour::*notification)(), const char* what);
    // The game folder's file of that scene, or empty.
    std::string SceneFile(std::string_view name) const;
    void UnloadAll();
    // Destroys every root, also those that destroy handlers create in the scene meanwhile.
    static void DestroyRoots(Scene& scene);
    void PumpAsyncLoads();

    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* active = nullptr;
    std::map<std::string, SceneBuilder, std::less<>> builders;
    struct SceneText {
        const void* owner;
        std::string name;
        std::string text;
        std::string fileName;
    };
    std::vector<SceneText> sceneTexts;  // in the order offered
    struct TrackedBehaviour {
        Behaviour* raw;  // valid while `weak` has not expired
        std::weak_ptr<Behaviour> weak;
    };
    std::vector<TrackedBehaviour> behaviours;  // in creation order
    bool deadBehaviours = false;               // a pass met one expired or destroyed: drop them
    std::vector<std::weak_ptr<EngineObject>> lateDestroy;
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::uint64_t frame;
        std::shared_ptr<SceneLoadRequest> request;
    };
    std::vector<PendingLoad> pendingLoads;
};

}  // namespace slidekit::platform
