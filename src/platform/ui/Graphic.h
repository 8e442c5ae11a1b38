#pragma once
// What a canvas draws: images, raw images and texts. Every visual property a
// renderer needs is a public field; colours are RGBA in 0 to 1.
#include <string>

#include <glm/vec4.hpp>

#include "platform/scene/Component.h"
#include "platform/store/StoreAssets.h"
#include "platform/ui/AssetRef.h"
#include "platform/ui/UiEvent.h"

namespace slidekit::platform {

// A drawn rectangle that the pointer can hit when it is a raycast target.
class Graphic : public Behaviour {
public:
    Graphic() = default;
    Graphic(const Graphic& other)
        : Behaviour(other), color(other.color), raycastTarget(other.raycastTarget) {}

    glm::vec4 color{1.0f};
    bool raycastTarget = true;

    // color's alpha times the canvas groups' alpha above it.
    float EffectiveAlpha() const;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;
};

class Image : public ComponentOf<Image, Graphic>, public IMethodTarget {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    // For Filled images: how fillAmount uncovers the picture.
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    AssetRef<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; radial: the
    // starting edge or corner, 0 to 3 counter-clockwise from the bottom (left).
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;  // Simple and Filled images
    bool fillCenter = true;       // Sliced and Tiled images: false leaves the middle empty

    float FillAmount() const { return fillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float value);

    // "SetSprite" (string), "SetFillAmount" (number), "SetColor" is not one:
    // colours have no argument form in templates.
    bool InvokeMethod(std::string_view method, const EventValue& argument) override;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

private:
    float fillAmount = 1.0f;
};

class RawImage : public ComponentOf<RawImage, Graphic> {
public:
    AssetRef<Texture> texture;     // a picture or a render texture
    glm::vec4 uvRect{0, 0, 1, 1};  // x, y, width, height of the texture shown

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;
};

class Text : public ComponentOf<Text, Graphic>, public IMethodTarget {
public:
    enum class Alignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                           LowerLeft, LowerCenter, LowerRight };
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

    std::string text;               // UTF-8
    AssetRef<Font> font;            // by logical name; none: the default font
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    Alignment alignment = Alignment::UpperLeft;
    bool richText = true;           // <color=...>, <b>, <i>, <size=...> tags
    float lineSpacing = 1.0f;

    // "SetText" with a string (or any value, written as text).
    bool InvokeMethod(std::string_view method, const EventValue& argument) override;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;
};

}  // namespace slidekit::platform
