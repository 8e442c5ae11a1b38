#pragma once
// A drop-down list. A click opens its option list below it, drawn and hit
// above everything else (canvas sorting order 30000), with a screen-wide
// blocker under the list (29999) that closes it when pressed. Picking an
// option sets the value and closes the list.
#include <string>
#include <vector>

#include "platform/store/StoreAssets.h"
#include "platform/ui/AssetRef.h"
#include "platform/ui/Selectable.h"

namespace slidekit::platform {

class Dropdown : public ComponentOf<Dropdown, Selectable>, public IPointerClickHandler, public IMethodTarget {
public:
    struct Option {
        std::string text;
        AssetRef<Sprite> image;
    };

    static constexpr int LIST_SORTING_ORDER = 30000;

    std::vector<Option> options;
    ObjectPath captionText;   // a Text showing the chosen option's text
    ObjectPath captionImage;  // an Image showing its picture
    float itemHeight = 60.0f;
    UiEvent<int> onValueChanged;

    int Value() const { return value; }
    // Clamped to the options; fires onValueChanged only on change.
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    // Shows the chosen option in the caption (after changing options).
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return list.Get() != nullptr; }
    // The open list's object (children "Item 0: text", ...), or null.
    SceneObject* List() const { return list.Get(); }

    void OnPointerClick(PointerEventData& data) override;
    // "SetValue" with an integer.
    bool InvokeMethod(std::string_view method, const EventValue& argument) override;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

protected:
    void OnDisable() override;

private:
    friend class DropdownItem;
    void Set(int v, bool notify);
    void Pick(int index);

    int value = 0;
    Ref<SceneObject> list;
    Ref<SceneObject> blocker;
};

// One option of an open list; picks it when clicked. It takes the press
// itself, or the dropdown above it would, and the click would never match.
class DropdownItem : public ComponentOf<DropdownItem, Behaviour>, public IPointerDownHandler, public IPointerClickHandler {
public:
    int index = 0;
    Ref<Dropdown> dropdown;
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerClick(PointerEventData& data) override;
};

// Closes the open list when the pointer presses anywhere else.
class DropdownBlocker : public ComponentOf<DropdownBlocker, Behaviour>, public IPointerDownHandler, public IPointerClickHandler {
public:
    Ref<Dropdown> dropdown;
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerClick(PointerEventData& data) override;
};

}  // namespace slidekit::platform
