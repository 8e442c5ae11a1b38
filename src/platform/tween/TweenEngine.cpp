/*
 * Keeps the played tweens and moves them forward together, once per update. Tweens join through
 * Register, are advanced by Update, and leave when the sweep that ends an update finds them
 * inactive. While an update runs, new tweens go to a second list, so the list being walked is not
 * added to. Killing a tween only changes its state, and removal waits for the sweep, or for a
 * Reset made outside an update.
 */
#include "platform/tween/TweenEngine.h"

#include <algorithm>
#include <exception>

#include "platform/EngineHost.h"
#include "platform/LogConsole.h"

namespace slidekit::platform {

TweenEngine& TweenEngine::Instance() {
    static TweenEngine* engine = new TweenEngine;  // never destroyed: tweens may outlive static teardown
    return *engine;
}

std::shared_ptr<Tween> TweenEngine::To(const TweenSpec& spec) {
    auto tween = NewSequence();
    tween->Add(spec, 0.0f);
    // The start value is read before Play, so later changes to the target do not alter where the
    // tween begins. A target that is already gone is skipped.
    if (Transform* target = spec.target.Get()) Tween::Capture(tween->entries.front(), *target);
    tween->Play();
    return tween;
}

std::shared_ptr<Tween> TweenEngine::NewSequence() {
    // Tween's constructor is private: only the engine makes tweens.
    return std::shared_ptr<Tween>(new Tween(*this));
}

void TweenEngine::Register(const std::shared_ptr<Tween>& tween) {
    (updating ? arrived : tweens).push_back(tween);
}

void TweenEngine::RunCompletion(Tween& tween) {
    // The callback is taken out of the tween before it runs, so a completion that kills or
    // completes its own tween cannot run it a second time.
    Tween::Callback callback = std::move(tween.onComplete);
    tween.onComplete = nullptr;
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        Log::ErrorFormat("tween completion failed: {0}", {e.what()});
    } catch (...) {
        Log::Error("tween completion failed: unknown error");
    }
}

void TweenEngine::Update(float deltaTime) {
    // Written as a negated test so that a NaN step is refused along with zero and negative ones.
    if (!(deltaTime > 0.0f)) return;  // a frozen clock freezes every tween
    ++updateCount;
    // The cleanup sits in a destructor so that it also runs if an exception leaves the loop.
    // Otherwise `updating` would stay true and later tweens would pile up in `arrived`.
    struct Sweep {
        TweenEngine& engine;
        ~Sweep() {
            engine.updating = false;
            std::erase_if(engine.tweens, [](const auto& t) { return !t->IsActive(); });
            // A tween both played and killed within the same update is dropped here and never
            // advances.
            for (auto& t : engine.arrived)
                if (t->IsActive()) engine.tweens.push_back(std::move(t));
            engine.arrived.clear();
        }
    } sweep{*this};
    updating = true;
    // Indexes: completions may play new tweens (they wait in `arrived`) or kill any.
    for (std::size_t i = 0; i < tweens.size(); ++i) tweens[i]->Advance(deltaTime);
}

int TweenEngine::KillTweensOf(const Transform* target, bool complete) {
    // Works on a copy that shares ownership, because a completion run by Kill may play or kill
    // other tweens and change the lists.
    auto found = TweensOf(target);
    for (auto& tween : found) tween->Kill(complete);
    return static_cast<int>(found.size());
}

std::vector<std::shared_ptr<Tween>> TweenEngine::TweensOf(const Transform* target) const {
    std::vector<std::shared_ptr<Tween>> found;
    for (const auto* list : {&tweens, &arrived})
        for (const auto& tween : *list)
            if (tween->IsActive() && tween->Targets(target)) found.push_back(tween);
    return found;
}

int TweenEngine::ActiveCount() const {
    int count = 0;
    for (const auto* list : {&tweens, &arrived})
        for (const auto& tween : *list) count += tween->IsActive() ? 1 : 0;
    return count;
}

void TweenEngine::Reset() {
    for (auto* list : {&tweens, &arrived})
        for (auto& tween : *list) tween->state = Tween::State::Killed;
    // During an update the lists must stay in place, as Update is indexing them. The killed tweens
    // are then removed by its closing sweep.
    if (!updating) {
        tweens.clear();
        arrived.clear();
    }
}

void TweenEngine::AttachTo(EngineHost& host) {
    host.AddPhaseHandler(FramePhase::FrameTick, TWEEN_PHASE_ORDER, "Tweens", [this, &host] { Update(host.Clock().deltaTime); });
}

}  // namespace slidekit::platform
