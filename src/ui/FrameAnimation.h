#pragma once
// A flip-book: shows the sprites of its list in turn in the Image on its
// object, each for `intervals` seconds of real time (truncated to whole
// milliseconds; a delay that truncates to 0 still waits for the next frame),
// then starts again when `loop` is set and stops on the last one otherwise.
// With `playOnAwake` it plays from its creation; an empty list plays nothing.
// The playback stops when the image or the component is destroyed; it needs
// the engine's async scheduler (the launcher runs one).
#include <vector>

#include "core/async/RoutineOwner.h"
#include "core/async/Task.h"
#include "platform/scene/Component.h"
#include "platform/ui/AssetRef.h"
#include "platform/ui/Graphic.h"

namespace slidekit::ui {

class FrameAnimation : public platform::ComponentOf<FrameAnimation, platform::Behaviour> {
public:
    static void RegisterKind();

    FrameAnimation() = default;
    // A copy has the same settings, and its own image and playback, found and started at its creation.
    FrameAnimation(const FrameAnimation& other);
    ~FrameAnimation() override { routines.StopRoutines(); }

    std::vector<platform::AssetRef<platform::Sprite>> spriteList;
    float intervals = 0.1f;  // seconds per sprite
    bool loop = true;
    bool playOnAwake = true;
    float currentTime = 0.0f;  // kept as a setting; nothing reads it

    void ReadFields(platform::ComponentFields& fields) override;
    void WriteFields(platform::ComponentFieldWriter& fields) const override;

protected:
    void OnCreate() override;
    void OnRemoved() override { routines.StopRoutines(); }

private:
    core::Task<void> Play();

    platform::Ref<platform::Image> image;
    core::RoutineOwner routines;
};

}  // namespace slidekit::ui
