/*
 * Opens and closes the option list and keeps the chosen index and caption in step. A click on the
 * dropdown runs Show(), which builds the blocker and the list as new objects; a click on an item
 * comes back through Pick(), one on the blocker through Hide(), and both discard those objects.
 * The list reference doubles as the open state. Value changes from code, events and picks pass
 * through Set(), which clamps, refreshes the caption and then notifies.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/scene/ComponentFields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace slidekit::platform {

namespace {

SceneObject* AddRectChild(SceneObject& parent, std::string name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                          glm::vec2 pivot, glm::vec2 sizeDelta, glm::vec2 anchoredPosition) {
    auto child = SceneObject::CreateDetached(std::move(name), true);
    auto* rect = child->GetRectTransform();
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
    rect->SetPivot(pivot);
    rect->SetSizeDelta(sizeDelta);
    rect->SetAnchoredPosition(anchoredPosition);
    child->SetParent(&parent, false);
    return child.get();
}

// The object must already have its parent: Canvas::OnCreate takes a parentless overlay canvas for
// the screen itself.
void OwnSorting(SceneObject& object, int order) {
    auto* canvas = object.AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = order;
}

// The object of the outermost canvas above `object`, or its root.
SceneObject* RootCanvasObject(SceneObject& object) {
    SceneObject* found = nullptr;
    for (SceneObject* at = &object; at; at = at->Parent())
        if (at->GetComponent<Canvas>()) found = at;
    return found ? found : object.Root();
}

void Drop(Ref<SceneObject>& ref) {
    if (auto* object = ref.Get()) {
        // Hidden at once so that later input in this frame cannot hit it.
        object->SetActive(false);
        SceneObject::Destroy(object);
    }
    // Cleared now so that IsExpanded() is false at once and Show() can build a new list.
    ref = nullptr;
}

}  // namespace

void Dropdown::Set(int v, bool notify) {
    int last = static_cast<int>(options.size()) - 1;
    // With three options, 7 becomes 2. With none, last is -1, and the inner max keeps the bounds
    // valid so the result is 0.
    int next = std::clamp(v, 0, std::max(0, last));
    // An unchanged index skips the caption too, so code that edits the options must call
    // RefreshShownValue() itself.
    if (next == value) return;
    value = next;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(GetSceneObject(), value);
}

void Dropdown::RefreshShownValue() {
    const SceneObject* own = GetSceneObject();
    // The options may have shrunk since the value was set; an index past the end shows an empty
    // caption.
    const Option* chosen = value < static_cast<int>(options.size()) ? &options[static_cast<size_t>(value)] : nullptr;
    if (auto* caption = captionText.Component<Text>(own)) caption->text = chosen ? chosen->text : "";
    if (auto* picture = captionImage.Component<Image>(own)) {
        if (chosen) picture->sprite = chosen->image;
        else picture->sprite.SetName("");
        picture->SetEnabled(chosen && !chosen->image.Name().empty());
    }
}

void Dropdown::Show() {
    auto* own = GetSceneObject();
    if (IsExpanded() || !own || !IsActiveAndEnabled() || !IsInteractable() || !own->GetRectTransform()) return;
    Ref<Dropdown> self(this);

    auto* canvasRoot = RootCanvasObject(*own);
    // Anchored to opposite corners with no extra size, the blocker covers the root's whole rect.
    // Without a root rect there is none, and the list closes by a pick, Hide() or disabling.
    if (canvasRoot && canvasRoot->GetRectTransform()) {
        auto* shield = AddRectChild(*canvasRoot, "Blocker", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        OwnSorting(*shield, LIST_SORTING_ORDER - 1);
        shield->AddComponent<Image>()->color = {0, 0, 0, 0};
        shield->AddComponent<DropdownBlocker>()->dropdown = self;
        blocker = Ref<SceneObject>(shield);
    }

    float height = itemHeight * static_cast<float>(options.size());
    // Anchored to the dropdown's bottom edge with its pivot at the top, the panel hangs below it.
    // Three options of height 60 make it 180 high, and item 2 sits at -120.
    auto* panel = AddRectChild(*own, "Dropdown List", {0, 0}, {1, 0}, {0.5f, 1}, {0, height}, {0, 0});
    OwnSorting(*panel, LIST_SORTING_ORDER);
    panel->AddComponent<Image>();
    for (size_t i = 0; i < options.size(); ++i) {
        auto* item = AddRectChild(*panel, "Item " + std::to_string(i) + ": " + options[i].text, {0, 1}, {1, 1},
                                  {0.5f, 1}, {0, itemHeight}, {0, -itemHeight * static_cast<float>(i)});
        auto* background = item->AddComponent<Image>();
        if (static_cast<int>(i) == value) background->color = {0.96f, 0.96f, 0.96f, 1};
        auto* pick = item->AddComponent<DropdownItem>();
        pick->index = static_cast<int>(i);
        pick->dropdown = self;
        auto* label = AddRectChild(*item, "Item Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto* text = label->AddComponent<Text>();
        text->text = options[i].text;
        text->color = {0.2f, 0.2f, 0.2f, 1};
        text->alignment = Text::Alignment::MiddleLeft;
        text->raycastTarget = false;
        if (!options[i].image.Name().empty() || options[i].image.Get()) {
            auto* picture = AddRectChild(*item, "Item Image", {0, 0}, {0, 1}, {0, 0.5f}, {itemHeight, 0}, {0, 0});
            auto* image = picture->AddComponent<Image>();
            image->sprite = options[i].image;
            image->raycastTarget = false;
        }
    }
    list = Ref<SceneObject>(panel);
}

void Dropdown::Hide() {
    Drop(list);
    Drop(blocker);
}

void Dropdown::Pick(int index) {
    // Closed first, so listeners run with the list already gone. This also destroys the clicked
    // item, but the index is a copy.
    Hide();
    SetValue(index);
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (IsActiveAndEnabled() && IsInteractable()) Show();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The blocker sits under the canvas root, not under this object, so it would otherwise stay up
    // and catch clicks after the dropdown is disabled.
    Hide();
}

bool Dropdown::InvokeMethod(std::string_view method, const EventValue& argument) {
    auto* i = std::get_if<int>(&argument);
    // False for another name or a non-integer argument; otherwise the value goes through Set(), so
    // it is clamped and listeners are told.
    if (method != "SetValue" || !i) return false;
    SetValue(*i);
    return true;
}

void Dropdown::ReadFields(ComponentFields& f) {
    Selectable::ReadFields(f);
    if (f.Has("options")) {
        options.clear();
        for (auto* item : f.List("options")) {
            Option option;
            option.text = item->String("text", "");
            option.image.SetName(item->String("image", ""));
            options.push_back(std::move(option));
        }
    }
    value = f.Int("value", value);
    // Checked after the options are read, as it is measured against them. Unlike Set(), which
    // clamps, this refuses a bad index: with three options 0 to 2 pass, with none only 0 does.
    if (value < 0 || (value > 0 && value >= static_cast<int>(options.size())))
        throw std::invalid_argument("field 'value' must be the index of an option");
    captionText.SetPath(f.String("captionText", captionText.Path()));
    captionImage.SetPath(f.String("captionImage", captionImage.Path()));
    itemHeight = f.Float("itemHeight", itemHeight);
    onValueChanged.Read(f, "onValueChanged");
}

void Dropdown::WriteFields(ComponentFieldWriter& f) const {
    Selectable::WriteFields(f);
    for (auto& option : options) {
        auto& item = f.ListItem("options");
        item.String("text", option.text);
        if (!option.image.Name().empty()) item.String("image", option.image.Name());
    }
    f.Int("value", value);
    f.String("captionText", captionText.Path());
    f.String("captionImage", captionImage.Path());
    f.Float("itemHeight", itemHeight);
    onValueChanged.Write(f, "onValueChanged");
}

void DropdownItem::OnPointerClick(PointerEventData&) {
    if (auto* d = dropdown.Get()) d->Pick(index);
}

// Leaves the value alone; only the list and the blocker go.
void DropdownBlocker::OnPointerClick(PointerEventData&) {
    if (auto* d = dropdown.Get()) d->Hide();
}

}  // namespace slidekit::platform
