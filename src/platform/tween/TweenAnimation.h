#pragma once
// A tween placed in a template (kind "TweenAnimation"): it animates the object
// it sits on, starting in the object's first frame in a scene when autoPlay is
// set. Restart stops the tween it is playing, without completing it, puts the
// animated value back where the first play found it and plays from the start
// (delay included). The tween ends with the component.
#include <memory>

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace slidekit::platform {

class TweenAnimation : public ComponentOf<TweenAnimation, Behaviour> {
public:
    struct Settings {
        TweenProperty property = TweenProperty::LocalPosition;
        glm::vec3 to{0.0f};  // the end value (x, y for a size delta)
        float duration = 1.0f;
        float delay = 0.0f;  // seconds before the tween moves, in every loop
        Ease ease = DEFAULT_EASE;
        int loops = 1;       // -1 for ever
        bool snapping = false;
        RotateMode rotateMode = RotateMode::Fast;
        bool autoPlay = true;
    };

    TweenAnimation() = default;
    // A copy takes the settings, not the playing tween.
    TweenAnimation(const TweenAnimation& other) : ComponentOf(other), settings(other.settings) {}

    Settings& GetSettings() { return settings; }
    const Settings& GetSettings() const { return settings; }

    void Play();
    void Restart();
    // The tween of the latest play, or null.
    const std::shared_ptr<Tween>& CurrentTween() const { return tween; }

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

protected:
    void OnStart() override;
    void OnRemoved() override;

private:
    void RecordStart(Transform& target);
    void RestoreStart(Transform& target) const;

    Settings settings;
    std::shared_ptr<Tween> tween;
    bool startRecorded = false;
    glm::vec3 startValue{0.0f};    // the animated value when first played
    glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace slidekit::platform
