/*
 * Plays a list of sprites into an Image as a coroutine. Creation finds the image and hands the
 * playback to the routine owner, whose stop on removal or destruction ends it.
 */
#include "ui/FrameAnimation.h"

#include <cmath>
#include <string>

#include "core/async/Waits.h"
#include "platform/scene/ComponentFields.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace slidekit::ui {

void FrameAnimation::RegisterKind() { platform::ComponentRegistry::Register<FrameAnimation>("FrameAnimation"); }

FrameAnimation::FrameAnimation(const FrameAnimation& other)
    : ComponentOf(other),
      spriteList(other.spriteList),
      intervals(other.intervals),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      currentTime(other.currentTime) {}

void FrameAnimation::OnCreate() {
    image = GetSceneObject()->GetComponent<platform::Image>();
    // With no sprites the playback would restart forever without waiting.
    if (playOnAwake && !spriteList.empty()) routines.StartRoutine(Play());
}

core::Task<void> FrameAnimation::Play() {
    for (std::size_t i = 0;; ++i) {
        // Tested after the wait of the sprite before, so the last one is shown for its full
        // interval before the playback ends or wraps to 0.
        if (i >= spriteList.size()) {
            if (!loop || spriteList.empty()) co_return;
            i = 0;
        }
        // Looked up again after each wait, because the image may have been destroyed meanwhile.
        auto* shown = image.Get();
        if (!shown) co_return;
        shown->sprite = spriteList[i];
        // An interval of 0.0335 waits 33 ms; 0.0005 truncates to 0 and takes the next-frame
        // branch, which keeps a looping playback from spinning without a pause.
        double milliseconds = std::trunc(static_cast<double>(intervals) * 1000.0);
        if (milliseconds >= 1.0)
            co_await core::WaitForSecondsRealtime(milliseconds / 1000.0);
        else
            co_await core::NextFrame();
    }
}

void FrameAnimation::ReadFields(platform::ComponentFields& fields) {
    // A missing key keeps the present list; a present one replaces it whole.
    if (fields.Has("spriteList")) {
        spriteList.clear();
        for (auto& name : fields.Strings("spriteList")) spriteList.emplace_back().SetName(std::move(name));
    }
    intervals = fields.Float("intervals", intervals);
    loop = fields.Bool("loop", loop);
    playOnAwake = fields.Bool("playOnAwake", playOnAwake);
    currentTime = fields.Float("currentTime", currentTime);
}

void FrameAnimation::WriteFields(platform::ComponentFieldWriter& fields) const {
    std::vector<std::string> names;
    for (const auto& sprite : spriteList) names.push_back(sprite.Name());
    fields.Strings("spriteList", names);
    fields.Float("intervals", intervals);
    fields.Bool("loop", loop);
    fields.Bool("playOnAwake", playOnAwake);
    fields.Float("currentTime", currentTime);
}

}  // namespace slidekit::ui
