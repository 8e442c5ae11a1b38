#pragma once
// Components that change their objects over time: legacy clip animation, the
// animator that plays a controller's states, and the video player. They
// advance in the frame tick by the scaled frame time.
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/store/StoreAssets.h"
#include "platform/ui/AssetRef.h"

namespace slidekit::platform {

// Sets the clip's properties on the object and its descendants at `time`
// (looping clips wrap; others hold their last key).
void SampleClip(const AnimationClip& clip, SceneObject& root, float time);

class Animation : public ComponentOf<Animation, Behaviour> {
public:
    AssetRef<AnimationClip> clip;              // the default clip
    std::vector<AssetRef<AnimationClip>> clips;  // others it can play by name
    bool playAutomatically = true;

    // Plays the clip of that name (empty: the default clip) from its start;
    // false when there is no such clip.
    bool Play(std::string_view name = {});
    void Stop();
    bool IsPlaying() const { return playing != nullptr; }
    float Time() const { return time; }

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    std::shared_ptr<AnimationClip> playing;
    float time = 0.0f;
};

class Animator : public ComponentOf<Animator, Behaviour> {
public:
    AssetRef<AnimatorController> controller;
    float speed = 1.0f;

    // Enters the state of that name from its start; false when it has none.
    bool Play(std::string_view state);
    // The current state's name; empty before any.
    const std::string& CurrentState() const { return state; }
    float StateTime() const { return time; }

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    std::string state;
    std::shared_ptr<AnimationClip> stateClip;
    float time = 0.0f;
};

// Plays a frame-sequence video into its target texture (each frame's
// picture copied in, scaled to fit by nearest pixel).
class VideoPlayer : public ComponentOf<VideoPlayer, Behaviour> {
public:
    AssetRef<VideoClip> clip;
    AssetRef<RenderTexture> targetTexture;
    bool playOnAwake = true;
    bool isLooping = false;
    float playbackSpeed = 1.0f;

    void Play();
    void Pause();
    void Stop();
    bool IsPlaying() const { return playing; }
    double Time() const { return time; }
    // The frame shown now, -1 before the first.
    int Frame() const { return frame; }

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void Show(int index);
    bool playing = false;
    double time = 0.0;
    int frame = -1;
};

}  // namespace slidekit::platform
