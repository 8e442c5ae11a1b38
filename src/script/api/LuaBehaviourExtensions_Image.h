#pragma once
// What a behaviour's images and raw images show. Sprites and textures are named
// by their logical names and loaded through the behaviour's resource collector,
// so they are given back with it; a name that loads nothing shows nothing and
// logs one error naming the name and the object. Colours are 0..1; hex colours
// are "RRGGBBAA" texts (MathfUtility.HexToColor: a malformed text is an error).
// An asynchronous set finds its widget again after the load and does nothing,
// calling nothing back, if the widget or the behaviour is gone by then.
#include <cstdint>
#include <optional>
#include <string>

#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class LuaBehaviourExtensions_Image {
public:
    static void SetSpriteSync(LuaBehaviour& behaviour, std::int32_t id, const std::string& spriteName);
    // onComplete(luaScript) once the sprite is set.
    static void SetSpriteAsync(LuaBehaviour& behaviour, std::int32_t id, const std::string& spriteName,
                               std::optional<ScriptFunction> onComplete);
    static void SetImageColor(LuaBehaviour& behaviour, std::int32_t id, float r, float g, float b, float a);
    static void SetImageColorWithHex(LuaBehaviour& behaviour, std::int32_t id, const std::string& hex);
    // Clamped to 0..1.
    static void SetImageFillAmount(LuaBehaviour& behaviour, std::int32_t id, float value);
};

class LuaBehaviourExtensions_RawImage {
public:
    static void SetTextureSync(LuaBehaviour& behaviour, std::int32_t id, const std::string& textureName);
    static void SetTextureAsync(LuaBehaviour& behaviour, std::int32_t id, const std::string& textureName,
                                std::optional<ScriptFunction> onComplete);
};

class LuaBehaviourExtensions_Text {
public:
    static void SetText(LuaBehaviour& behaviour, std::int32_t id, const std::string& str);
    // The size truncated toward zero (17.9 gives 17).
    static void SetTextFontSize(LuaBehaviour& behaviour, std::int32_t id, float size);
    static void SetTextColor(LuaBehaviour& behaviour, std::int32_t id, float r, float g, float b, float a);
    static void SetTextColorWithHex(LuaBehaviour& behaviour, std::int32_t id, const std::string& hexColor);
};

}  // namespace slidekit::script
