#pragma once
// Draws what players see of the scene tree: every active UI object of every
// canvas of the loaded scenes, canvases by ascending sorting order and then by
// their place in the tree, each canvas's graphics in depth-first tree order
// (later ones over earlier ones); then the immediate-mode GUI labels on top.
//
// Images show their sprite (white without one) tinted by their colour: Simple
// stretched over the rectangle; Sliced in nine parts, the corners at the
// sprite's own size, the edges and the middle stretched; Tiled with the
// corners as Sliced and the edges and middle repeated at the sprite's size
// (a sprite without borders repeats whole); a Filled image only its fill
// amount's share (horizontal, vertical and radial fills). Sliced with a sprite
// without borders, or either without a sprite, draws as Simple. Raw images
// show their texture's uvRect; texts are wrapped inside their rectangle and
// cut at its edges, a rich text's tags styling its runs (see RichText.h).
// Under a scaled overlay root (a canvas scaler) texts are laid out at their
// size times the scale, so they are rasterised sharp rather than stretched.
// Alpha is the colour's alpha times the enabled canvas groups' above (a group
// that ignores its parents starts again). Rotation and scale of the rectangles
// come from their transforms; a camera canvas is seen through its world camera.
//
// An enabled mask (RectMask2D, Mask) clips its descendants to its rectangle as
// it lies on the screen, rotated or not, the same outline the pointer is kept
// inside; nested masks clip to where they overlap. Triangles are cut to the
// outline here; texts are handed to the painter with the outline to cut their
// laid-out quad by. A Mask that does not show its graphic draws none of its own.
//
// A camera whose target is a render texture draws the camera canvases it sees
// into that texture (cleared to its background colour) before the screen is
// drawn, in ascending camera depth, so raw images showing the texture show
// this frame's picture; those canvases are not drawn on the screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/render/IPainter.h"
#include "platform/scene/Transform.h"

namespace slidekit::platform {

class Camera;
class Canvas;
class SceneObject;
class Sprite;
class Image;
class RawImage;
class Text;

class UiRenderer {
public:
    // Makes the painter that draws render textures, once, when a camera first
    // draws into one; none: the screen's painter draws them too, between frames.
    using PainterFactory = std::function<std::unique_ptr<IPainter>()>;

    explicit UiRenderer(IPainter& painter, PainterFactory offscreen = {})
        : painter(painter), makeOffscreen(std::move(offscreen)) {}

    // One frame of the screen's size (Screen()), left in the painter unfinished
    // (read its pixels, then End it).
    void Draw();

    // Pixels of a GUI label whose style names no size.
    static constexpr int DEFAULT_GUI_FONT_SIZE = 14;

private:
    struct Context {
        int group = -1;    // index into groups
        float alpha = 1.0f;
        int clip = -1;     // index into clips, -1: none
        float pixelScale = 1.0f;  // screen pixels per unit of the overlay root above
    };
    struct Item {
        const Texture* texture;  // triangles; null: plain colour
        std::size_t first, count;  // vertices; count 0: the text at index `first`
        glm::vec4 color;
        int clip;
        PaintSampling sampling;
    };
    struct Group {
        int sortingOrder;
        int order;             // place in the tree walk
        const Camera* camera;  // seen through, or null for the screen
        std::vector<Item> items;
    };
    // A mask's outline on the screen (convex), and the box around it for the painter.
    struct ClipArea {
        std::vector<glm::vec2> outline;
        PaintClip box;
        bool boxIsExact;  // an upright rectangle: the painter's clip does it all
    };

    void Visit(SceneObject& object, Context context, const glm::mat4& parentToWorld, const RectTransform::Rect* parentRect);
    void SeeThrough(const Camera* seenBy);
    glm::vec2 ToScreen(const glm::mat4& toWorld, glm::vec2 local) const;
    int ClipTo(int current, const glm::mat4& toWorld, const RectTransform::Rect& rect);
    void AddImage(const Image& image, const Context& context, const glm::mat4& toWorld, const RectTransform::Rect& rect);
    void AddRawImage(const RawImage& raw, const Context& context, const glm::mat4& toWorld, const RectTransform::Rect& rect);
    void AddText(const Text& text, const Context& context, const glm::mat4& toWorld, const RectTransform::Rect& rect);
    // Triangles of a polygon in the rectangle's unit square (a fan from its first point).
    void AddPolygon(const Texture* texture, const std::vector<glm::vec2>& unit, glm::vec4 uvRect, glm::vec4 color,
                    const Context& context, const glm::mat4& toWorld, const RectTransform::Rect& rect,
                    const PaintSampling& sampling);
    // Triangles of a polygon in the rectangle's local units with the painter's
    // texture coordinates, cut by the current mask's outline.
    void AddLocal(std::span<const PaintVertex> local, const Context& context, const glm::mat4& toWorld);
    void AddItem(const Texture* texture, std::size_t first, glm::vec4 color, const Context& context,
                 const PaintSampling& sampling = {});
    void AddSlicedOrTiled(const Image& image, const Sprite& sprite, glm::vec4 color, const Context& context,
                          const glm::mat4& toWorld, const RectTransform::Rect& rect);
    // Draws the groups seen by `target` (null: the screen).
    void Emit(IPainter& into, const Camera* target);
    void DrawRenderTextures();

    IPainter& painter;
    PainterFactory makeOffscreen;
    std::unique_ptr<IPainter> offscreen;
    int screenWidth = 0, screenHeight = 0;
    const Camera* camera = nullptr;  // of the group being walked
    float flipHeight = 0;            // pixels of what `camera` draws into
    std::vector<Group> groups;
    std::vector<PaintVertex> vertices;
    std::vector<PaintText> texts;
    std::vector<ClipArea> clips;
    std::vector<glm::vec2> polygon;  // scratch
    std::vector<PaintVertex> local, cut;  // scratch
};

// The polygon of a radial fill in the unit square: the centre, then the
// boundary from the start of the sweep to its end (empty for nothing).
// `range` is 90, 180 or 360 degrees; `origin` 0 to 3 counter-clockwise from
// the bottom (edges for 180 and 360, corners from the bottom-left for 90).
void RadialFillPolygon(float range, int origin, bool clockwise, float amount, std::vector<glm::vec2>& out);

}  // namespace slidekit::platform
