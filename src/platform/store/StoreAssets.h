#pragma once
// The asset kinds of the built-in resource store (templates are scene objects,
// see scene/SceneObject.h; data assets are defined by the core).
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/EngineObject.h"
#include "platform/store/FilterMode.h"

namespace slidekit::platform {

// What raw images and cameras show or draw into: a picture of width x height pixels.
class Texture : public EngineObject {
public:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, 8 bits a channel, rows from the top
    FilterMode filterMode = FilterMode::Bilinear;  // pictures: from their folder's pictures.json
};

class Texture2D : public Texture {};

// A texture cameras and video players draw into; made by code or from a
// ".rendertexture" file: {"width": 512, "height": 512, "depth": 0}.
class RenderTexture : public Texture {
public:
    RenderTexture() = default;
    // depth: bits of the depth buffer (0, 16 or 24); the pixels start transparent black.
    RenderTexture(int width, int height, int depth);
    int depth = 0;
};

// A TrueType or OpenType font (".ttf", ".otf", ".ttc"), kept as its bytes for
// whoever draws text.
class Font : public EngineObject {
public:
    std::string bytes;
};

// A picture for images: a rectangle of a texture. A picture file is a sprite
// of the whole texture; a ".sprite" file describes one (a rectangle, borders):
// {"texture": "UI/panel", "rect": [x, y, w, h], "border": [l, b, r, t]}.
class Sprite : public EngineObject {
public:
    std::shared_ptr<Texture2D> texture;
    float x = 0, y = 0, width = 0, height = 0;  // the rectangle in the texture, pixels from the bottom-left
    glm::vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    // What sliced and tiled images keep unstretched: left, bottom, right, top, in pixels.
    glm::vec4 border{0.0f};
    bool HasBorder() const { return border != glm::vec4(0.0f); }
    // The texture's own, or the description's "filter".
    FilterMode filterMode = FilterMode::Bilinear;
};

class TextAsset : public EngineObject {
public:
    std::string text;  // the file's bytes (UTF-8 for text files)
    const std::string& Bytes() const { return text; }
};

// A sound, decoded once when loaded and shared by every source that plays it
// (see audio/AudioDecoder.h for the file kinds).
class AudioClip : public EngineObject {
public:
    int channels = 0;
    int frequency = 0;        // samples per second: the mixer's once decoded, whatever the file's
    std::int64_t samples = 0; // per channel
    float length = 0.0f;      // seconds, as the file said
    std::vector<float> pcm;   // samples * channels values, interleaved, nominally -1..1
};

// ".anim": keyframes of transform, colour and sprite properties of the animated
// object and its descendants (format in docs/templates.md).
class AnimationClip : public EngineObject {
public:
    struct Key {
        float time = 0.0f;
        glm::vec4 value{0.0f};  // as many components as the property has
        std::string sprite;     // sprite keys: the sprite's logical name
    };
    enum class Property { Position, AnchoredPosition, Rotation, Scale, Color, Sprite, Active };
    struct Curve {
        std::string path;  // of the animated object, relative to the animation's own ("" = itself)
        Property property = Property::Position;
        std::vector<Key> keys;  // by ascending time
    };
    float length = 0.0f;
    float frameRate = 60.0f;
    bool loop = false;
    std::vector<Curve> curves;
};

// ".controller": {"defaultState": "Idle", "states": [{"name": "Idle", "clip": "Anim/Idle"}]}
class AnimatorController : public EngineObject {
public:
    struct State {
        std::string name;
        std::string clip;  // store path of the state's animation clip
    };
    std::vector<State> states;
    std::string defaultState;
};

// A video: a ".video" file lists its frames as pictures in the store with a rate,
// {"frameRate": 30, "frames": ["Video/intro_000", ...]}; a film file (".mp4",
// ".webm", ".mov") is referenced and not read, and has no frames here.
class VideoClip : public EngineObject {
public:
    std::string originalPath;  // the file on disk
    std::uint64_t byteSize = 0;
    float frameRate = 0.0f;
    std::vector<std::string> frames;  // store paths of the frame pictures
    float Length() const { return frameRate > 0 ? static_cast<float>(frames.size()) / frameRate : 0.0f; }
};

}  // namespace slidekit::platform
