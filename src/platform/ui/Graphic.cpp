/*
 * Loads, saves and changes by name the properties of drawn canvas elements. ReadFields and
 * WriteFields mirror each other: each derived version runs Graphic's first, then handles its own
 * members under the same field names. Enum members pass through the string tables below by
 * position. Calls made by name arrive at InvokeMethod with a variant argument, and its result
 * tells whether the name was known and the argument's type fitted.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <charconv>

#include "platform/scene/ComponentFields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/NumberChars.h"

namespace slidekit::platform {

namespace {
// The order must follow Image::Type, because Choice works with an index that is cast to and from
// the enum: "Tiled" at index 2 is Type::Tiled. The next three tables are tied to their enums in
// the same way.
const std::vector<std::string_view> IMAGE_TYPES = {"Simple", "Sliced", "Tiled", "Filled"};
const std::vector<std::string_view> FILL_METHODS = {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
const std::vector<std::string_view> ALIGNMENTS = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                  "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                  "LowerLeft",  "LowerCenter",  "LowerRight"};
const std::vector<std::string_view> FONT_STYLES = {"Normal", "Bold", "Italic", "BoldAndItalic"};

// Picks the overload for the type the variant holds. An int 7 gives "7", true gives "True", and a
// vec2 gives both parts through the float overload, as in "(1.5, 2.5)".
std::string AsText(const EventValue& value) {
    struct {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const {
            char text[32];
            // ToChars reports where the text ends through ptr, so the string is built from that
            // range and needs no terminator.
            return std::string(text, slidekit::platform::ToChars(text, text + sizeof text, f).ptr);
        }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(glm::vec2 v) const { return "(" + (*this)(v.x) + ", " + (*this)(v.y) + ")"; }
    } visit;
    return std::visit(visit, value);
}
}  // namespace

// A graphic without a scene object has no groups above it and keeps its own alpha. With color.a at
// 0.5 and a group alpha of 0.5 the result is 0.25.
float Graphic::EffectiveAlpha() const {
    auto* object = GetSceneObject();
    return color.a * (object ? GroupStateOf(*object).alpha : 1.0f);
}

void Graphic::ReadFields(ComponentFields& f) {
    color = f.Vec4("color", color);
    raycastTarget = f.Bool("raycastTarget", raycastTarget);
}

void Graphic::WriteFields(ComponentFieldWriter& f) const {
    f.Vec4("color", color);
    f.Bool("raycastTarget", raycastTarget);
}

void Image::SetFillAmount(float value) { fillAmount = std::clamp(value, 0.0f, 1.0f); }

// Returns false for an unknown name and also for a known name with an unsuitable argument; the
// image is then unchanged.
bool Image::InvokeMethod(std::string_view method, const EventValue& argument) {
    if (method == "SetSprite") {
        if (auto* name = std::get_if<std::string>(&argument)) {
            sprite.SetName(*name);
            return true;
        }
    } else if (method == "SetFillAmount") {
        if (auto* f = std::get_if<float>(&argument)) return SetFillAmount(*f), true;
        // An int is taken as well as a float, so a whole number needs no decimal point. It is
        // clamped like the rest: 2 becomes 1.0.
        if (auto* i = std::get_if<int>(&argument)) return SetFillAmount(static_cast<float>(*i)), true;
    }
    return false;
}

void Image::ReadFields(ComponentFields& f) {
    Graphic::ReadFields(f);
    sprite.SetName(f.String("sprite", sprite.Name()));
    type = static_cast<Type>(f.Choice("type", IMAGE_TYPES, static_cast<int>(type)));
    fillMethod = static_cast<FillMethod>(f.Choice("fillMethod", FILL_METHODS, static_cast<int>(fillMethod)));
    fillOrigin = f.Int("fillOrigin", fillOrigin);
    // One range serves all fill methods. A value outside it throws, so the fields after this one
    // are not read.
    if (fillOrigin < 0 || fillOrigin > 3) throw std::invalid_argument("field 'fillOrigin' must be 0 to 3");
    // Goes through the setter so that a loaded amount is clamped instead of rejected: 1.7 is
    // stored as 1.
    SetFillAmount(f.Float("fillAmount", fillAmount));
    fillClockwise = f.Bool("fillClockwise", fillClockwise);
    preserveAspect = f.Bool("preserveAspect", preserveAspect);
    fillCenter = f.Bool("fillCenter", fillCenter);
}

// Names and tables must stay the same as in ReadFields, or saved images no longer load.
void Image::WriteFields(ComponentFieldWriter& f) const {
    Graphic::WriteFields(f);
    f.String("sprite", sprite.Name());
    f.Choice("type", IMAGE_TYPES, static_cast<int>(type));
    f.Choice("fillMethod", FILL_METHODS, static_cast<int>(fillMethod));
    f.Int("fillOrigin", fillOrigin);
    f.Float("fillAmount", fillAmount);
    f.Bool("fillClockwise", fillClockwise);
    f.Bool("preserveAspect", preserveAspect);
    f.Bool("fillCenter", fillCenter);
}

void RawImage::ReadFields(ComponentFields& f) {
    Graphic::ReadFields(f);
    texture.SetName(f.String("texture", texture.Name()));
    uvRect = f.Vec4("uvRect", uvRect);
}

void RawImage::WriteFields(ComponentFieldWriter& f) const {
    Graphic::WriteFields(f);
    f.String("texture", texture.Name());
    f.Vec4("uvRect", uvRect);
}

// A call without an argument is refused and keeps the old text, while an empty string is accepted
// and clears it.
bool Text::InvokeMethod(std::string_view method, const EventValue& argument) {
    if (method != "SetText" || std::holds_alternative<std::monostate>(argument)) return false;
    text = AsText(argument);
    return true;
}

void Text::ReadFields(ComponentFields& f) {
    Graphic::ReadFields(f);
    text = f.String("text", text);
    font.SetName(f.String("font", font.Name()));
    fontSize = f.Int("fontSize", fontSize);
    // Zero is accepted; -1 throws before the style, alignment and later fields are read.
    if (fontSize < 0) throw std::invalid_argument("field 'fontSize' must be 0 or more");
    fontStyle = static_cast<FontStyle>(f.Choice("fontStyle", FONT_STYLES, static_cast<int>(fontStyle)));
    alignment = static_cast<Alignment>(f.Choice("alignment", ALIGNMENTS, static_cast<int>(alignment)));
    richText = f.Bool("richText", richText);
    lineSpacing = f.Float("lineSpacing", lineSpacing);
}

void Text::WriteFields(ComponentFieldWriter& f) const {
    Graphic::WriteFields(f);
    f.String("text", text);
    f.String("font", font.Name());
    f.Int("fontSize", fontSize);
    f.Choice("fontStyle", FONT_STYLES, static_cast<int>(fontStyle));
    f.Choice("alignment", ALIGNMENTS, static_cast<int>(alignment));
    f.Bool("richText", richText);
    f.Float("lineSpacing", lineSpacing);
}

}  // namespace slidekit::platform
