#pragma once
// What the UI renderer draws with: triangles of a texture (or of plain colour)
// and laid-out text, in screen pixels from the top-left. The headless and the
// windowed front ends implement it on the same renderer code; the scene walk
// (UiRenderer) sees this interface only.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/store/FilterMode.h"

namespace slidekit::platform {

class Font;
class Texture;

struct PaintVertex {
    glm::vec2 position;  // screen pixels, origin top-left
    glm::vec2 uv;        // texture coordinates, origin top-left of the texture
};

// A clip rectangle in screen pixels (origin top-left); nothing outside is drawn.
struct PaintClip {
    int x = 0, y = 0, width = 0, height = 0;
};

// How a draw reads its texture.
struct PaintSampling {
    FilterMode filter = FilterMode::Bilinear;
    // The part of the texture reads are held inside, in texture coordinates
    // (u0, v0, u1, v1, origin top-left): a sprite's rectangle, so filtering
    // never takes in its neighbours in an atlas.
    glm::vec4 area{0.0f, 0.0f, 1.0f, 1.0f};
};

// A stretch of a rich text in one style, its colour resolved (RGBA 0..1).
struct TextRun {
    std::string text;
    int size = 14;
    bool bold = false, italic = false;
    glm::vec4 color{1.0f};

    bool operator==(const TextRun&) const = default;
};

// A text laid out inside a rectangle of width x height units.
struct PaintText {
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Upper, Middle, Lower };
    std::string text;          // UTF-8; '\n' breaks a line
    std::string name;          // whose text it is (the object's name), for messages
    // Styled runs of a rich text, drawn in their own colours times the draw's
    // (`text` then holds them joined); empty: `text` in the style below.
    std::vector<TextRun> runs;
    const Font* font = nullptr;  // null: the default font
    int size = 14;               // pixels
    bool bold = false, italic = false;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Upper;
    float lineSpacing = 1.0f;
    int width = 0, height = 0;   // the rectangle; lines wrap at its width, and what falls outside is cut
    // Corners of the rectangle on the screen: top-left, top-right, bottom-right, bottom-left.
    glm::vec2 corners[4];
    // A convex outline on the screen (a rotated mask) the drawn quad is cut to,
    // within the clip rectangle; empty: the clip rectangle alone.
    std::vector<glm::vec2> clipOutline;
};

class IPainter {
public:
    virtual ~IPainter() = default;

    // Starts a frame of width x height pixels, cleared to `background` (RGBA 0..1).
    virtual void Begin(int width, int height, glm::vec4 background) = 0;
    // None: the whole frame.
    virtual void SetClip(const std::optional<PaintClip>& clip) = 0;
    // Triangles (three vertices each) showing `texture` (null: plain colour),
    // multiplied by `color` and blended over what is there. A picture drawn at
    // its own size shows one texel a pixel whatever the filter.
    virtual void DrawTriangles(const Texture* texture, std::span<const PaintVertex> vertices, glm::vec4 color,
                               const PaintSampling& sampling) = 0;
    // The whole texture, filtered.
    void DrawTriangles(const Texture* texture, std::span<const PaintVertex> vertices, glm::vec4 color) {
        DrawTriangles(texture, vertices, color, PaintSampling{});
    }
    virtual void DrawText(const PaintText& text, glm::vec4 color) = 0;
    // Finishes the frame (shows it, in a window).
    virtual void End() = 0;
    // The frame drawn so far (before End): RGBA, rows from the top.
    virtual void ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;
};

}  // namespace slidekit::platform
