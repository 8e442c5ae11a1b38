/*
 * Changes scene objects over time by sampling keyed clips and by copying video frames into a
 * render texture. Animation and Animator choose a clip, add the frame's delta to their own time
 * and hand both to SampleClip, which writes the values to the objects that the curves' paths lead
 * to. VideoPlayer turns its time into a frame index and redraws only when that index changes. The
 * clip players sample time 0 as soon as Play succeeds, so the first pose does not wait for a
 * frame. Fields hold asset names, and playback progress is not written out.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/GameClock.h"
#include "platform/scene/ComponentFields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ObjectPath.h"

namespace slidekit::platform {

namespace {

using Key = AnimationClip::Key;
using Property = AnimationClip::Property;

// The curve's value at `t`: linear between keys, held before the first and after the last.
glm::vec4 ValueAt(const std::vector<Key>& keys, float t, const Key** stepKey) {
    // Needs at least one key, which SampleClip checks, and keys sorted by time, since the scan
    // stops at the first key later than `t`. Where two keys share a time, the later one wins from
    // that moment on, giving an instant jump.
    const Key* before = &keys.front();
    for (auto& k : keys) {
        if (k.time > t) {
            *stepKey = before;
            // If even the first key lies ahead of `t`, `before` is that same key; its value is
            // held and the division by a zero span below is avoided.
            if (k.time == before->time || &k == &keys.front()) return before->value;
            // With keys of value 0 at 1 s and 10 at 3 s, t = 1.5 gives f = 0.5 / 2 = 0.25 and a
            // value of 2.5.
            float f = (t - before->time) / (k.time - before->time);
            return before->value + (k.value - before->value) * f;
        }
        before = &k;
    }
    *stepKey = before;
    return before->value;
}

}  // namespace

void SampleClip(const AnimationClip& clip, SceneObject& root, float time) {
    float t = time;
    // A looping clip of length 2 sampled at 5 reads t = 1, and at exactly 2 it is back at 0. The
    // length test avoids fmod by zero, which gives NaN.
    if (clip.loop && clip.length > 0.0f) t = std::fmod(time, clip.length);
    for (auto& curve : clip.curves) {
        SceneObject* target = ObjectPath::Follow(&root, curve.path.empty() ? "." : curve.path);
        // A curve whose object is not found is passed over and the other curves still apply.
        if (!target || curve.keys.empty()) continue;
        const Key* step = nullptr;
        glm::vec4 v = ValueAt(curve.keys, t, &step);
        auto& transform = target->GetTransform();
        switch (curve.property) {
            case Property::Position: transform.SetLocalPosition({v.x, v.y, v.z}); break;
            case Property::AnchoredPosition:
                if (auto* rect = target->GetRectTransform()) rect->SetAnchoredPosition({v.x, v.y});
                break;
            case Property::Rotation: transform.SetLocalEulerAngles({v.x, v.y, v.z}); break;
            case Property::Scale: transform.SetLocalScale({v.x, v.y, v.z}); break;
            case Property::Color:
                if (auto* graphic = target->GetComponent<Graphic>()) graphic->color = v;
                break;
            case Property::Sprite:
                // Names cannot be blended, so the last key reached decides. The comparison matters
                // because SetName drops the loaded sprite, which would force a new lookup on every
                // frame.
                if (auto* image = target->GetComponent<Image>(); image && image->sprite.Name() != step->sprite)
                    image->sprite.SetName(step->sprite);
                break;
            case Property::Active:
                // Uses the key reached, not the blended value: between a 0 key and a 1 key the
                // blend is above zero at once and would switch the object on too early.
                target->SetActive(step->value.x != 0.0f);
                break;
        }
    }
}

bool Animation::Play(std::string_view name) {
    std::shared_ptr<AnimationClip> found;
    // The default clip is tried first, then the list in order. When nothing loads, the method
    // returns before touching `playing`, so a clip already running carries on.
    if (name.empty() || name == clip.Name()) found = clip.Shared();
    for (auto& c : clips)
        if (!found && c.Name() == name) found = c.Shared();
    if (!found) return false;
    playing = found;
    time = 0.0f;
    if (auto* object = GetSceneObject()) SampleClip(*playing, *object, 0.0f);
    return true;
}

// The objects keep the pose last sampled, and Time() keeps its value.
void Animation::Stop() { playing = nullptr; }

void Animation::OnStart() {
    // A clip started by code before this point is left running.
    if (playAutomatically && !playing && !clip.Name().empty()) Play();
}

void Animation::OnFrame() {
    if (!playing) return;
    time += Clock().deltaTime;
    auto clipNow = playing;  // sampling may stop or replace it
    if (auto* object = GetSceneObject()) SampleClip(*clipNow, *object, time);
    // The sample above was already taken at or past the end, so the last keys have been applied
    // before playback stops. The comparison protects a different clip started during sampling from
    // being cleared.
    if (!clipNow->loop && time >= clipNow->length && playing == clipNow) playing = nullptr;
}

void Animation::ReadFields(ComponentFields& f) {
    clip.SetName(f.String("clip", clip.Name()));
    // Without a "clips" field the present list stays; with one it is replaced, not extended. Only
    // names are set here, and loading waits until a clip is asked for.
    if (f.Has("clips")) {
        clips.clear();
        for (auto& name : f.Strings("clips")) {
            clips.emplace_back();
            clips.back().SetName(name);
        }
    }
    playAutomatically = f.Bool("playAutomatically", playAutomatically);
}

void Animation::WriteFields(ComponentFieldWriter& f) const {
    f.String("clip", clip.Name());
    std::vector<std::string> names;
    for (auto& c : clips) names.push_back(c.Name());
    f.Strings("clips", names);
    f.Bool("playAutomatically", playAutomatically);
}

bool Animator::Play(std::string_view name) {
    auto* c = controller.Get();
    if (!c) return false;
    for (auto& s : c->states)
        if (s.name == name) {
            // The state is entered even when its clip does not load: the result is still true, and
            // OnFrame has nothing to sample.
            state = s.name;
            stateClip = std::dynamic_pointer_cast<AnimationClip>(ResolveAsset(s.clip, AssetType::Of<AnimationClip>()));
            time = 0.0f;
            if (stateClip && GetSceneObject()) SampleClip(*stateClip, *GetSceneObject(), 0.0f);
            return true;
        }
    return false;
}

void Animator::OnStart() {
    // A state already entered through Play takes precedence over the controller's default.
    if (state.empty())
        if (auto* c = controller.Get(); c && !c->defaultState.empty()) Play(c->defaultState);
}

void Animator::OnFrame() {
    if (!stateClip) return;
    // Time is not wrapped or capped here; SampleClip wraps it for looping clips and holds the last
    // key for the others.
    time += Clock().deltaTime * speed;
    if (auto* object = GetSceneObject()) SampleClip(*stateClip, *object, time);
}

void Animator::ReadFields(ComponentFields& f) {
    controller.SetName(f.String("controller", controller.Name()));
    speed = f.Float("speed", speed);
}

void Animator::WriteFields(ComponentFieldWriter& f) const {
    f.String("controller", controller.Name());
    f.Float("speed", speed);
}

void VideoPlayer::Play() {
    // Does nothing when the clip cannot be loaded. Time is not reset, so playing after Pause
    // resumes where it stopped.
    if (clip.Get()) playing = true;
}

void VideoPlayer::Pause() { playing = false; }

void VideoPlayer::Stop() {
    playing = false;
    time = 0.0;
    // No frame index equals -1, so the next frame reached counts as a change and is drawn.
    frame = -1;
}

void VideoPlayer::OnStart() {
    if (playOnAwake) {
        Play();
        // Draws the opening picture now, without waiting for the first tick.
        if (playing) Show(0);
    }
}

void VideoPlayer::OnFrame() {
    auto* video = clip.Get();
    if (!playing || !video || video->frames.empty()) return;
    time += static_cast<double>(Clock().deltaTime) * playbackSpeed;
    auto count = static_cast<std::int64_t>(video->frames.size());
    // At 30 frames per second, 0.5 s gives index 15.
    auto index = static_cast<std::int64_t>(std::floor(time * video->frameRate));
    if (index >= count) {
        // The last picture drawn stays in the target when playback ends.
        if (!isLooping) {
            playing = false;
            return;
        }
        // With 10 frames, index 23 becomes 3. Time is reduced as well, so it does not grow with
        // every loop.
        index %= count;
        time = std::fmod(time, static_cast<double>(video->Length()));
    }
    // Drawing resolves and rescales a whole picture, so it is skipped while the index stays the
    // same.
    if (static_cast<int>(index) != frame) Show(static_cast<int>(index));
}

void VideoPlayer::Show(int index) {
    auto* video = clip.Get();
    if (!video || index < 0 || index >= static_cast<int>(video->frames.size())) return;
    // Recorded before the target and picture are checked, so Frame() advances even when nothing
    // can be drawn.
    frame = index;
    auto* target = targetTexture.Get();
    if (!target) return;
    auto picture = std::dynamic_pointer_cast<Texture2D>(
        ResolveAsset(video->frames[static_cast<size_t>(index)], AssetType::Of<Texture2D>()));
    if (!picture || picture->width <= 0 || picture->height <= 0) return;
    auto area = [](const Texture& t) { return static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4; };
    // Both buffers must hold four bytes for each pixel of their stated size, or the loops below
    // would run past their ends.
    if (picture->pixels.size() < area(*picture) || target->pixels.size() < area(*target)) return;
    // Scaled to fill, filtered: each target pixel's centre read between the four nearest source pixels.
    auto axis = [](int i, int from, int to) {
        // Maps a target pixel's centre to a source position, returning the two neighbours and the
        // weight of the second. From 4 pixels to 2, i = 0 gives 0.5: pixels 0 and 1, half each.
        // From 2 to 4, i = 0 gives -0.25, clamped to 0, and i = 3 gives 1.25, clamped to 1, where
        // both neighbours are pixel 1.
        const double at = std::clamp((i + 0.5) * from / to - 0.5, 0.0, from - 1.0);
        const int low = static_cast<int>(at);
        return std::tuple{low, std::min(low + 1, from - 1), at - low};
    };
    const auto& in = picture->pixels;
    const size_t pw = static_cast<size_t>(picture->width);
    for (int y = 0; y < target->height; ++y) {
        const auto [y0, y1, fy] = axis(y, picture->height, target->height);
        for (int x = 0; x < target->width; ++x) {
            const auto [x0, x1, fx] = axis(x, picture->width, target->width);
            auto to = (static_cast<size_t>(y) * static_cast<size_t>(target->width) + static_cast<size_t>(x)) * 4;
            for (size_t c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) { return double(in[(static_cast<size_t>(py) * pw + static_cast<size_t>(px)) * 4 + c]); };
                // Blends along x in both rows, then between the rows along y. The weights add up
                // to 1, so the rounded result stays within a byte.
                const double v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                target->pixels[to + c] = static_cast<std::uint8_t>(std::lround(v));
            }
        }
    }
}

void VideoPlayer::ReadFields(ComponentFields& f) {
    clip.SetName(f.String("clip", clip.Name()));
    targetTexture.SetName(f.String("targetTexture", targetTexture.Name()));
    playOnAwake = f.Bool("playOnAwake", playOnAwake);
    isLooping = f.Bool("isLooping", isLooping);
    playbackSpeed = f.Float("playbackSpeed", playbackSpeed);
}

void VideoPlayer::WriteFields(ComponentFieldWriter& f) const {
    f.String("clip", clip.Name());
    f.String("targetTexture", targetTexture.Name());
    f.Bool("playOnAwake", playOnAwake);
    f.Bool("isLooping", isLooping);
    f.Float("playbackSpeed", playbackSpeed);
}

}  // namespace slidekit::platform
