// Widget events for scripts: clicks, click sounds, value changes, text edits and
// raw pointer events of a behaviour's indexed objects.
//   behaviour:SetAllButtonEvent()                    -- @Play calls View:OnClick_Play()
//   behaviour:SetAllButtonAudio(3, "click")
//   behaviour:SetSliderValueChanged(View.ID.Volume, function(view, value) ... end)
//   behaviour:SetEventOnPointerClick(View.ID.Tile, function(view, x, y, tile) ... end)
// The same functions are reachable as family tables taking the behaviour first:
//   LuaBehaviourExtensions_Button.SetButtonEvent(behaviour, View.ID.Play, onClick)
#include "script/LuaFamily.h"
#include "script/api/LuaBehaviourExtensions_Button.h"
#include "script/api/LuaBehaviourExtensions_Dropdown.h"
#include "script/api/LuaBehaviourExtensions_EventHandler.h"
#include "script/api/LuaBehaviourExtensions_InputField.h"
#include "script/api/LuaBehaviourExtensions_ScrollRect.h"
#include "script/api/LuaBehaviourExtensions_Scrollbar.h"
#include "script/api/LuaBehaviourExtensions_Slider.h"
#include "script/api/LuaBehaviourExtensions_Toggle.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

namespace {

using Button = LuaBehaviourExtensions_Button;
using Toggle = LuaBehaviourExtensions_Toggle;
using Slider = LuaBehaviourExtensions_Slider;
using Scrollbar = LuaBehaviourExtensions_Scrollbar;
using ScrollRect = LuaBehaviourExtensions_ScrollRect;
using Dropdown = LuaBehaviourExtensions_Dropdown;
using InputField = LuaBehaviourExtensions_InputField;
using Pointer = LuaBehaviourExtensions_EventHandler;

// Button listeners add up, where the value-changed setters of the other widgets replace:
// SetButtonEvent called twice on one id leaves two listeners, so a script that binds again calls
// ClearButtonEvent first. A click sound is itself a click listener, so that clear removes it too
// and the audio has to be set again afterwards. The argument strings leave out the behaviour,
// which comes first in the family-table form and is the self of the method form.
const FamilyFunction buttonFunctions[] = {
    Fn<&Button::SetButtonEvent>("SetButtonEvent", "id, onClick", "Adds a click listener calling onClick(luaScript)."),
    Fn<&Button::SetAllButtonEvent>("SetAllButtonEvent", "",
                                   "Gives each indexed button the bound table's OnClick_<name> function, read now."),
    Fn<&Button::SetButtonAudio>("SetButtonAudio", "id, channelId, clipName",
                                "Adds a click listener that plays the clip on the channel."),
    Fn<&Button::SetAllButtonAudio>("SetAllButtonAudio", "channelId, clipName",
                                   "Adds one click-sound listener to every indexed button."),
    Fn<&Button::SetButtonInteractable>("SetButtonInteractable", "id, interactable",
                                       "Sets whether the button reacts to input."),
    Fn<&Button::ClearButtonEvent>("ClearButtonEvent", "id",
                                  "Removes the button's run-time click listeners, sounds too; the template's stay."),
    Fn<&Button::ClearAllButtonEvent>("ClearAllButtonEvent", "", "ClearButtonEvent on every indexed button."),
};

// Setting a callback here takes the place of the earlier run-time one, so a script can bind again
// without clearing first.
const FamilyFunction toggleFunctions[] = {
    Fn<&Toggle::SetToggleValueChanged>("SetToggleValueChanged", "id, onValueChanged",
                                       "Replaces the run-time listeners: onValueChanged(luaScript, isOn)."),
    Fn<&Toggle::ClearToggleValueChanged>("ClearToggleValueChanged", "id", "Removes the run-time listeners."),
    Fn<&Toggle::SetToggleValue>("SetToggleValue", "id, value", "Sets whether the toggle is on."),
};

// Follows the toggle's pattern of set, clear and assign, with a number as the callback's second
// argument instead of a bool.
const FamilyFunction sliderFunctions[] = {
    Fn<&Slider::SetSliderValueChanged>("SetSliderValueChanged", "id, onValueChanged",
                                       "Replaces the run-time listeners: onValueChanged(luaScript, value)."),
    Fn<&Slider::ClearSliderValueChanged>("ClearSliderValueChanged", "id", "Removes the run-time listeners."),
    Fn<&Slider::SetSliderValue>("SetSliderValue", "id, value", "Sets the slider's value."),
};

// The value is a fraction of the bar, so halfway is 0.5; the slider's entry above promises no such
// range.
const FamilyFunction scrollbarFunctions[] = {
    Fn<&Scrollbar::SetScrollbarValueChanged>("SetScrollbarValueChanged", "id, onValueChanged",
                                             "Replaces the run-time listeners: onValueChanged(luaScript, value)."),
    Fn<&Scrollbar::ClearScrollbarValueChanged>("ClearScrollbarValueChanged", "id", "Removes the run-time listeners."),
    Fn<&Scrollbar::SetScrollbarValue>("SetScrollbarValue", "id, value", "Sets the scrollbar's value, 0 to 1."),
};

// The callback gets two numbers after the script table, one per axis. This family has no entry
// that sets the position, so through it a script can only listen.
const FamilyFunction scrollRectFunctions[] = {
    Fn<&ScrollRect::SetScrollValueChanged>("SetScrollValueChanged", "id, onValueChanged",
                                           "Replaces the run-time listeners: onValueChanged(luaScript, x, y)."),
    Fn<&ScrollRect::ClearScrollValueChanged>("ClearScrollValueChanged", "id", "Removes the run-time listeners."),
};

// SetDropdownValue counts from 0, unlike Lua's own sequences: the first option is 0 and the third
// is 2.
const FamilyFunction dropdownFunctions[] = {
    Fn<&Dropdown::SetDropdownValueChanged>("SetDropdownValueChanged", "id, onValueChanged",
                                           "Replaces the run-time listeners: onValueChanged(luaScript, index)."),
    Fn<&Dropdown::ClearDropdownValueChanged>("ClearDropdownValueChanged", "id", "Removes the run-time listeners."),
    Fn<&Dropdown::SetDropdownValue>("SetDropdownValue", "id, value", "Sets the chosen index, from 0."),
    Fn<&Dropdown::SetDropdownOptions>("SetDropdownOptions", "id, options",
                                      "Replaces the options with {text = spriteName, ...}."),
};

// Value changes and the end of editing are two events, each with its own set and clear entry. A
// script that listens to both has to clear both.
const FamilyFunction inputFieldFunctions[] = {
    Fn<&InputField::SetInputFieldValueChanged>("SetInputFieldValueChanged", "id, onValueChanged",
                                               "Replaces the run-time listeners: onValueChanged(luaScript, text)."),
    Fn<&InputField::ClearInputFieldValueChanged>("ClearInputFieldValueChanged", "id",
                                                 "Removes the run-time listeners."),
    Fn<&InputField::SetInputFieldEndEdit>("SetInputFieldEndEdit", "id, onEndEdit",
                                          "Replaces the run-time listeners: onEndEdit(luaScript, text)."),
    Fn<&InputField::ClearInputFieldEndEdit>("ClearInputFieldEndEdit", "id", "Removes the run-time end-edit listeners."),
};

// One use expands to two table entries. The comma between them is inside the macro and none
// follows the second, so uses are separated by commas like plain entries. Both the member name and
// the script name are built from the same word: POINTER_KIND(Drag) gives SetEventOnDrag and
// RemoveAllEventOnDrag, bound to the Pointer members so named. A misspelt kind therefore fails to
// compile instead of registering a wrong name.
#define POINTER_KIND(Kind)                                                                                         \
    Fn<Pointer::SetEventOn##Kind>("SetEventOn" #Kind, "id, callback",                                            \
                                   "Adds a listener: callback(luaScript, x, y, object)."),                        \
        Fn<Pointer::RemoveAllEventOn##Kind>("RemoveAllEventOn" #Kind, "id", "Removes the listeners of the kind.")

// Eight kinds with two entries each, plus the last one, make 17 functions. The last entry's help
// text states the number of kinds, so a new kind means changing that text as well. Like button
// clicks, these listeners are added and not replaced.
const FamilyFunction eventHandlerFunctions[] = {
    POINTER_KIND(BeginDrag),    POINTER_KIND(Drag),         POINTER_KIND(EndDrag),    POINTER_KIND(PointerClick),
    POINTER_KIND(PointerDown),  POINTER_KIND(PointerEnter), POINTER_KIND(PointerExit), POINTER_KIND(PointerUp),
    Fn<&Pointer::RemoveAllEventListener>("RemoveAllEventListener", "id", "Removes the listeners of all eight kinds."),
};

#undef POINTER_KIND

}  // namespace

// The arrays have no closing null row and are passed without a count, so their length has to come
// from the array type; handing over a plain pointer would lose it. Because the functions also
// become methods of the one LuaBehaviour class, their names must differ across all eight families,
// which is why the widget is part of names such as SetSliderValue and SetScrollbarValue.
void OpenWidgetEvents(lua_State* L) {
    RegisterFamily(L, "LuaBehaviourExtensions_Button", buttonFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_Toggle", toggleFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_Slider", sliderFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_Scrollbar", scrollbarFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_ScrollRect", scrollRectFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_Dropdown", dropdownFunctions);
    RegisterFamily(L, "LuaBehaviourExtensions_InputField", inputFieldFunctions);
    // The string is the table name scripts use; the alias Pointer exists only in C++, so renaming
    // it changes nothing for them.
    RegisterFamily(L, "LuaBehaviourExtensions_EventHandler", eventHandlerFunctions);
}

}  // namespace slidekit::script
