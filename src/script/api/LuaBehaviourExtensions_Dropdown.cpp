/*
 * Script access to drop-down lists: listening for a choice, setting the choice and replacing the
 * options. Each call goes through a shared helper in detail, which finds the widget by id; the
 * listener calls pick the event with a pointer to member. SetDropdownOptions builds the new list
 * completely before it touches the widget, loading one sprite for each string pair as it goes.
 */
#include "script/api/LuaBehaviourExtensions_Dropdown.h"

#include <utility>
#include <vector>

#include "platform/ui/Dropdown.h"
#include "script/api/WidgetListener.h"

namespace slidekit::script {

using platform::Dropdown;

void LuaBehaviourExtensions_Dropdown::SetDropdownValueChanged(LuaBehaviour& behaviour, std::int32_t id,
                                                              std::optional<ScriptFunction> onValueChanged) {
    detail::ReplaceListeners(behaviour, id, &Dropdown::onValueChanged, std::move(onValueChanged), "onValueChanged");
}

void LuaBehaviourExtensions_Dropdown::ClearDropdownValueChanged(LuaBehaviour& behaviour, std::int32_t id) {
    detail::ClearListeners(behaviour, id, &Dropdown::onValueChanged);
}

void LuaBehaviourExtensions_Dropdown::SetDropdownValue(LuaBehaviour& behaviour, std::int32_t id, std::int32_t value) {
    detail::WithWidget<Dropdown>(behaviour, id, [&](Dropdown& dropdown) { dropdown.SetValue(value); });
}

void LuaBehaviourExtensions_Dropdown::SetDropdownOptions(LuaBehaviour& behaviour, std::int32_t id,
                                                         const ScriptTable& options) {
    detail::WithWidget<Dropdown>(behaviour, id, [&](Dropdown& dropdown) {
        std::vector<Dropdown::Option> list;
        auto* collector = behaviour.resourceCollector();
        // The empty first callback takes the integer pairs and drops them; only string pairs
        // become options. A pair Red = icon_red gives one option with the text Red and the sprite
        // icon_red.
        options.ForEach([](std::int64_t, std::int64_t) {},
                        [&](const std::string& text, const std::string& spriteName) {
                            auto sprite = collector ? collector->GetResourceSync<platform::Sprite>(spriteName)
                                                    : nullptr;
                            // A missing sprite is only reported: the option is still added with
                            // its text and an empty image, so later options keep their positions.
                            if (!sprite) lookup::LogMissing("sprite", spriteName, dropdown);
                            Dropdown::Option option{text, {}};
                            option.image.Set(std::move(sprite));
                            list.push_back(std::move(option));
                        });
        dropdown.options = std::move(list);
        // Must follow the assignment, since the caption is worked out from the new options. The
        // chosen index is not set here.
        dropdown.RefreshShownValue();
    });
}

}  // namespace slidekit::script
