/*
 * Script-callable setters for the drawing order, camera, transparency, animation and video of
 * scene objects. Apart from SetRenderCamera, which works on the behaviour's own object, they turn
 * the id into a component through lookup::Get and stop when that gives null. The ones that need an
 * asset fetch it synchronously through Load and pass the result on even when it is null, so a
 * failed load replaces the earlier clip or controller with nothing.
 */
#include "script/api/LuaBehaviourExtensions_Canvas.h"

#include <memory>

#include "platform/ui/Animation.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "script/api/Lookup.h"

namespace slidekit::script {

namespace {

// Gives null both when the behaviour has no collector and when the collector returns nothing for
// the name; no error line is written here.
template <typename T>
std::shared_ptr<T> Load(LuaBehaviour& behaviour, const std::string& name) {
    auto* collector = behaviour.resourceCollector();
    return collector ? collector->GetResourceSync<T>(name) : nullptr;
}

}  // namespace

void LuaBehaviourExtensions_Canvas::SetCanvasSortingOrder(LuaBehaviour& behaviour, std::int32_t id,
                                                          std::int32_t sortingOrder) {
    if (auto* canvas = lookup::Get<platform::Canvas>(behaviour, id)) canvas->sortingOrder = sortingOrder;
}

void LuaBehaviourExtensions_Canvas::SetRenderCamera(LuaBehaviour& behaviour, std::int32_t) {
    platform::SceneObject* own = behaviour.GetSceneObject();
    // The liveness test has to come before GetComponent. A dead object and one without a canvas
    // both end in the return below.
    auto* canvas = platform::IsAlive(own) ? own->GetComponent<platform::Canvas>() : nullptr;
    if (!canvas) return;
    canvas->renderMode = platform::Canvas::RenderMode::ScreenSpaceCamera;
    platform::Camera* main = platform::Camera::Main();
    // The mode has already been switched here, so without a main camera the canvas stays in
    // ScreenSpaceCamera with an empty camera reference.
    canvas->worldCamera.Set(own, main ? main->GetSceneObject() : nullptr);
}

void LuaBehaviourExtensions_CanvasGroup::SetCanvasGroupAlpha(LuaBehaviour& behaviour, std::int32_t id, float alpha) {
    if (auto* group = lookup::Get<platform::CanvasGroup>(behaviour, id)) group->alpha = alpha;
}

void LuaBehaviourExtensions_Animation::PlayAnimation(LuaBehaviour& behaviour, std::int32_t id,
                                                     const std::string& animaName) {
    auto* animation = lookup::Get<platform::Animation>(behaviour, id);
    if (!animation) return;
    // The clip must be in place before Play, which takes no clip argument.
    animation->clip.Set(Load<platform::AnimationClip>(behaviour, animaName));
    animation->Play();
}

void LuaBehaviourExtensions_Animation::SetAnimator(LuaBehaviour& behaviour, std::int32_t id,
                                                   const std::string& assetName) {
    if (auto* animator = lookup::Get<platform::Animator>(behaviour, id))
        animator->controller.Set(Load<platform::AnimatorController>(behaviour, assetName));
}

void LuaBehaviourExtensions_VideoPlayer::SetVideoPlayerVideoClip(LuaBehaviour& behaviour, std::int32_t id,
                                                                 const std::string& videoClipName) {
    auto* player = lookup::Get<platform::VideoPlayer>(behaviour, id);
    if (!player) return;
    player->clip.Set(Load<platform::VideoClip>(behaviour, videoClipName));
    // Only this reference holds the earlier texture, so replacing it releases it.
    auto target = std::make_shared<platform::RenderTexture>(128, 128, 1);
    player->targetTexture.Set(target);
    // The player draws into the target and the raw image shows that same texture, so both need the
    // one new object. Without a raw image the player still gets its target.
    if (auto* raw = player->GetSceneObject()->GetComponent<platform::RawImage>()) raw->texture.Set(target);
}

}  // namespace slidekit::script
