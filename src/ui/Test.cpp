/*
 * On a key press, builds a two-step tween sequence that raises the object and brings it back to
 * where it stood. The running sequence is remembered so that presses do not stack.
 */
#include "ui/Test.h"

#include "platform/scene/ComponentFields.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/EventSystem.h"

namespace slidekit::ui {

namespace {
constexpr float RISE_SECONDS = 0.2f;
constexpr float FALL_SECONDS = 1.0f;
}  // namespace

void Test::RegisterKind() { platform::ComponentRegistry::Register<Test>("Test"); }

void Test::OnFrame() {
    if (!platform::EventSystem::Instance().GetKeyDown("P")) return;
    // The weak pointer does not keep the sequence alive: once it is released, lock() gives null
    // and a new jump may begin.
    if (auto running = jump.lock(); running && running->IsActive()) return;
    auto& transform = GetSceneObject()->GetTransform();
    glm::vec3 start = transform.LocalPosition();
    auto sequence = platform::TweenEngine::Instance().NewSequence();
    platform::TweenSpec rise{&transform, platform::TweenProperty::LocalPosition, start + glm::vec3(0, jumpHeight, 0),
                             RISE_SECONDS, platform::Ease::OutQuad};
    // The fall ends at the position saved before the rise, so repeated jumps do not drift.
    platform::TweenSpec fall{&transform, platform::TweenProperty::LocalPosition, start, FALL_SECONDS,
                             platform::Ease::InQuad};
    sequence->Append(rise).Append(fall);
    sequence->Play();
    jump = sequence;
}

void Test::ReadFields(platform::ComponentFields& fields) { jumpHeight = fields.Float("jumpHeight", jumpHeight); }

void Test::WriteFields(platform::ComponentFieldWriter& fields) const { fields.Float("jumpHeight", jumpHeight); }

}  // namespace slidekit::ui
