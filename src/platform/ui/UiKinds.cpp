/*
 * Pairs component classes with the names that templates and lookups use, and hands each pair to
 * the caller's function as a registry kind. It holds no registry itself: the caller decides what
 * to do with the kinds.
 */
#include "platform/ui/UiKinds.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Mask.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

namespace slidekit::platform {

// A new UI component needs its header included above and a line here, or this function passes on
// no kind for it. The string is the name templates are written with, so it has to stay the same
// even if the C++ class is renamed.
void AddUiKinds(const std::function<void(ComponentRegistry::Kind)>& add) {
    add(ComponentRegistry::MakeKind<Canvas>("Canvas"));
    add(ComponentRegistry::MakeKind<CanvasGroup>("CanvasGroup"));
    add(ComponentRegistry::MakeKind<CanvasScaler>("CanvasScaler"));
    add(ComponentRegistry::MakeKind<SafeArea>("SafeArea"));
    add(ComponentRegistry::MakeKind<RectMask2D>("RectMask2D"));
    add(ComponentRegistry::MakeKind<Mask>("Mask"));
    add(ComponentRegistry::MakeKind<Image>("Image"));
    add(ComponentRegistry::MakeKind<RawImage>("RawImage"));
    add(ComponentRegistry::MakeKind<Text>("Text"));
    add(ComponentRegistry::MakeKind<Button>("Button"));
    // A Toggle reaches its group by a path to an object with a ToggleGroup, so a template needs
    // both kinds to build a set of exclusive toggles.
    add(ComponentRegistry::MakeKind<Toggle>("Toggle"));
    add(ComponentRegistry::MakeKind<ToggleGroup>("ToggleGroup"));
    add(ComponentRegistry::MakeKind<Slider>("Slider"));
    add(ComponentRegistry::MakeKind<Scrollbar>("Scrollbar"));
    add(ComponentRegistry::MakeKind<ScrollRect>("ScrollRect"));
    add(ComponentRegistry::MakeKind<Dropdown>("Dropdown"));
    add(ComponentRegistry::MakeKind<DropdownItem>("DropdownItem"));
    add(ComponentRegistry::MakeKind<DropdownBlocker>("DropdownBlocker"));
    add(ComponentRegistry::MakeKind<InputField>("InputField"));
    add(ComponentRegistry::MakeKind<Animation>("Animation"));
    add(ComponentRegistry::MakeKind<Animator>("Animator"));
    add(ComponentRegistry::MakeKind<VideoPlayer>("VideoPlayer"));
    add(ComponentRegistry::MakeKind<Camera>("Camera"));
    // Abstract bases: found by GetComponent("Graphic"), never listed in templates.
    add(ComponentRegistry::MakeKind<Graphic>("Graphic"));
    // Button, Toggle, Slider and Scrollbar derive from this one.
    add(ComponentRegistry::MakeKind<Selectable>("Selectable"));
}

}  // namespace slidekit::platform
