#pragma once
// The asset kinds of the built-in resource store (templates are scene objects,
// see scene/SceneObject.h; data assets are defined by the core).
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/scene/EngineObject.h"

namespace slidekit::platform {

class Texture2D : public EngineObject {
public:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, 8 bits a channel, rows from the top
};

// A picture for images: a rectangle of a texture.
class Sprite : public EngineObject {
public:
    std::shared_ptr<Texture2D> texture;
    float x = 0, y = 0, width = 0, height = 0;  // the rectangle in the texture, pixels
    glm::vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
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
    int frequency = 0;        // samples per second, the file's own rate
    std::int64_t samples = 0; // per channel
    float length = 0.0f;      // seconds
    std::vector<float> pcm;   // samples * channels values, interleaved, nominally -1..1
};

// ".anim": {"length": seconds, "frameRate": 60, "loop": false}
class AnimationClip : public EngineObject {
public:
    float length = 0.0f;
    float frameRate = 60.0f;
    bool loop = false;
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

// A video file, referenced and not read: players stream it themselves.
class VideoClip : public EngineObject {
public:
    std::string originalPath;  // the file on disk
    std::uint64_t byteSize = 0;
};

}  // namespace slidekit::platform
