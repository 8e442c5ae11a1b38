/*
 * Connects button clicks to script functions and to sounds, for one button picked by id or for all
 * buttons of a behaviour. Script handlers and sounds are both added as listeners to the same
 * onClick event, so they can sit side by side on a button and are cleared together. The calls for
 * all buttons go through ForEachButton.
 */
#include "script/api/LuaBehaviourExtensions_Button.h"

#include <functional>
#include <utility>

#include "audio/IAudioManager.h"
#include "core/modules/ModuleManager.h"
#include "platform/ui/Selectable.h"
#include "script/api/WidgetListener.h"

namespace slidekit::script {

namespace {

using platform::Button;

std::function<void()> ClickListener(LuaBehaviour& behaviour, const Button& button, std::optional<ScriptFunction> f) {
    return detail::ScriptListener<>(behaviour, std::move(f), detail::ListenerName(button, "onClick"));
}

// The audio manager is looked up at each click, so a sound set before the
// modules started still plays once they have.
std::function<void()> SoundListener(std::int32_t channelId, std::string clipName) {
    // The closure owns its copy of the clip name, since it runs long after the caller's string is
    // gone. Without an audio manager the click makes no sound.
    return [channelId, clipName = std::move(clipName)] {
        if (auto* audio = core::ModuleManager::GetModule<audio::IAudioManager>())
            static_cast<void>(audio->PlayAudio(channelId, clipName));
    };
}

template <typename F>
void ForEachButton(LuaBehaviour& behaviour, F each) {
    if (auto buttons = behaviour.GetAllComponents<Button>())
        for (auto* button : *buttons) each(*button);
}

}  // namespace

void LuaBehaviourExtensions_Button::SetButtonEvent(LuaBehaviour& behaviour, std::int32_t id,
                                                   std::optional<ScriptFunction> onClick) {
    detail::WithWidget<Button>(behaviour, id, [&](Button& button) {
        button.onClick.AddListener(ClickListener(behaviour, button, std::move(onClick)));
    });
}

void LuaBehaviourExtensions_Button::SetAllButtonEvent(LuaBehaviour& behaviour) {
    const auto& table = behaviour.luaScript();
    ForEachButton(behaviour, [&](Button& button) {
        const platform::SceneObject* object = button.GetSceneObject();
        // This return leaves only the lambda for the current button; the loop goes on with the
        // next.
        if (!table || !object) return;
        // A button whose script-side name is Start is given the table's function OnClick_Start.
        // The function is fetched now, so assigning another one to that key later does not change
        // what the click calls. Buttons without a matching function get no listener.
        auto handler = table->GetFunction("OnClick_" + LuaBehaviour::ScriptSideName(object->Name()));
        if (handler) button.onClick.AddListener(ClickListener(behaviour, button, std::move(handler)));
    });
}

void LuaBehaviourExtensions_Button::SetButtonAudio(LuaBehaviour& behaviour, std::int32_t id, std::int32_t channelId,
                                                   std::string clipName) {
    detail::WithWidget<Button>(behaviour, id, [&](Button& button) {
        button.onClick.AddListener(SoundListener(channelId, std::move(clipName)));
    });
}

void LuaBehaviourExtensions_Button::SetAllButtonAudio(LuaBehaviour& behaviour, std::int32_t channelId,
                                                      std::string clipName) {
    // Built once and copied to each button: moving clipName inside the loop would leave later
    // buttons with a moved-from name.
    const auto sound = SoundListener(channelId, std::move(clipName));
    ForEachButton(behaviour, [&](Button& button) { button.onClick.AddListener(sound); });
}

void LuaBehaviourExtensions_Button::SetButtonInteractable(LuaBehaviour& behaviour, std::int32_t id,
                                                          bool interactable) {
    detail::WithWidget<Button>(behaviour, id, [&](Button& button) { button.interactable = interactable; });
}

void LuaBehaviourExtensions_Button::ClearButtonEvent(LuaBehaviour& behaviour, std::int32_t id) {
    detail::ClearListeners(behaviour, id, &Button::onClick);
}

void LuaBehaviourExtensions_Button::ClearAllButtonEvent(LuaBehaviour& behaviour) {
    // Sound listeners go too, so button audio has to be set again afterwards if it is still
    // wanted.
    ForEachButton(behaviour, [](Button& button) { button.onClick.RemoveAllListeners(); });
}

}  // namespace slidekit::script
