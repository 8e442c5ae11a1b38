#pragma once

namespace slidekit::platform {

// What the engine host calls at its fixed moments; the game launcher implements it.
class IApplication {
public:
    virtual ~IApplication() = default;
    virtual void OnCreate() = 0;
    virtual void OnFrame() = 0;        // every frame
    virtual void OnAfterFrame() = 0;   // after all frame updates
    virtual void OnPhysicsStep() = 0;  // each fixed step
    virtual void OnPause(bool paused) = 0;
    virtual void OnDestroy() = 0;
};

}  // namespace slidekit::platform
