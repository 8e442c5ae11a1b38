/*
 * Turns the UI objects of the loaded scenes into triangles and texts and paints them. Draw walks
 * each tree with Visit, which hands group, alpha, clip and world matrix down and records items;
 * the items refer by index to the shared `vertices`, `texts` and `clips`, which grow until the
 * next Draw clears them. Emit then sorts the groups and replays their items, once for each camera
 * with a target texture and then for the screen. Points become target pixels during the walk,
 * through the camera SeeThrough set last, so that camera must be in place before anything is
 * added.
 */
#include "platform/render/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>


#include "platform/render/ConvexClip.h"
#include "platform/render/RichText.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ImmediateGui.h"
#include "platform/ui/Mask.h"

namespace slidekit::platform {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Where a ray from `c` along `d` leaves the unit square (c inside or on it).
glm::vec2 LeaveUnitSquare(glm::vec2 c, glm::vec2 d) {
    // The smallest distance to a side the ray heads for is where it leaves. From (0.5, 0) along
    // (0.6, 0.8) the sides are 0.83 and 1.25 away, so it leaves at (1, 0.67).
    float t = 1e30f;
    for (int axis = 0; axis < 2; ++axis) {
        // Components below 1e-7 count as zero. A direction meant to run along a side comes out of
        // cos and sin with a tiny remainder, which could end the ray at once when `c` lies on that
        // side.
        if (d[axis] > 1e-7f) t = std::min(t, (1.0f - c[axis]) / d[axis]);
        else if (d[axis] < -1e-7f) t = std::min(t, -c[axis] / d[axis]);
    }
    glm::vec2 p = c + d * t;
    return glm::clamp(p, glm::vec2(0.0f), glm::vec2(1.0f));
}

// A sprite's filter, reads held inside its rectangle (v runs down the texture).
PaintSampling SpriteSampling(const Sprite& sprite) {
    // Divides by the texture's sides, so it needs a texture whose sides are not zero; AddImage
    // checks this beforehand.
    const float tw = static_cast<float>(sprite.texture->width), th = static_cast<float>(sprite.texture->height);
    // The sprite's y counts from the bottom, so its top edge gives the smaller v: y 16 and height
    // 32 in a texture 64 high give v from 0.25 to 0.75.
    return {sprite.filterMode,
            {sprite.x / tw, 1.0f - (sprite.y + sprite.height) / th, (sprite.x + sprite.width) / tw, 1.0f - sprite.y / th}};
}

}  // namespace

// Builds the outline in unit coordinates: the centre, the point where the first ray leaves the
// square, the corners the sweep passes, and the point where the last ray leaves. The centre has to
// come first because AddLocal fans its triangles around the first point, which also covers sweeps
// over 180 degrees. An amount of zero gives no points.
void RadialFillPolygon(float range, int origin, bool clockwise, float amount, std::vector<glm::vec2>& out) {
    out.clear();
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f) return;
    // Wraps any number onto the four entries of the tables below.
    origin &= 3;
    // Counter-clockwise from the bottom: edge midpoints, and corners from the bottom-left.
    static const glm::vec2 EDGES[4] = {{0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {0.0f, 0.5f}};
    static const glm::vec2 CORNERS[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    glm::vec2 centre;
    float inward;  // angle of the direction into the square from the centre
    if (range >= 360.0f) {
        centre = {0.5f, 0.5f};
        // The sweep starts towards the origin edge.
        glm::vec2 toEdge = EDGES[origin] - centre;
        // With a full turn, half the sweep is PI, so the start below comes out at the angle of
        // toEdge or a whole turn away from it.
        inward = std::atan2(toEdge.y, toEdge.x) + PI;  // so that start = inward + PI
    } else if (range >= 180.0f) {
        // A half turn pivots on the middle of the origin edge and faces the square's middle:
        // origin 0 looks straight up, at 90 degrees.
        centre = EDGES[origin];
        glm::vec2 in = glm::vec2(0.5f) - centre;
        inward = std::atan2(in.y, in.x);
    } else {
        centre = CORNERS[origin];
        glm::vec2 in = glm::vec2(0.5f) - centre;
        inward = std::atan2(in.y, in.x);
    }
    const float sweep = range * PI / 180.0f;
    const float sign = clockwise ? -1.0f : 1.0f;
    // Clockwise sweeps start half the range counter-clockwise of the inward direction.
    const float start = inward - sign * sweep * 0.5f;
    // Origin 0, range 180, clockwise, amount 0.5: the sweep starts at 90 + 90 = 180 degrees and
    // covers 90, ending straight up, which fills the left half.
    const float length = sweep * amount;
    auto dir = [](float a) { return glm::vec2(std::cos(a), std::sin(a)); };

    out.push_back(centre);
    out.push_back(LeaveUnitSquare(centre, dir(start)));
    // Corners strictly inside the swept angle, in sweep order.
    std::pair<float, glm::vec2> inside[4];
    int n = 0;
    for (const auto& corner : CORNERS) {
        glm::vec2 v = corner - centre;
        // With a 90 degree range the centre is itself a corner: it has no direction and is in the
        // outline already.
        if (glm::dot(v, v) < 1e-8f) continue;
        // How far along the sweep the corner lies, counted in the sweep's own direction. fmod
        // keeps the sign, so negative results get a full turn to land in 0 to 2 PI.
        float off = sign * (std::atan2(v.y, v.x) - start);
        off = std::fmod(off, 2.0f * PI);
        if (off < 0.0f) off += 2.0f * PI;
        // A corner on the first or last ray is left out, since that ray's own end point already
        // stands there.
        if (off > 1e-5f && off < length - 1e-5f) inside[n++] = {off, corner};
    }
    // The corners were met in table order, but the outline needs them by angle or its edges would
    // cross.
    for (int i = 1; i < n; ++i)  // at most four: an insertion sort
        for (int k = i; k > 0 && inside[k].first < inside[k - 1].first; --k) std::swap(inside[k], inside[k - 1]);
    for (int i = 0; i < n; ++i) out.push_back(inside[i].second);
    // For a full turn this repeats the first outer point and closes the shape.
    out.push_back(LeaveUnitSquare(centre, dir(start + sign * length)));
}

void UiRenderer::Draw() {
    const ScreenInfo& screen = Screen();
    // Stored before the walk, because SeeThrough reads screenHeight for the vertical flip.
    screenWidth = screen.width;
    screenHeight = screen.height;
    for (auto& g : groups) g.items.clear();
    groups.clear();
    // Items and contexts hold indices into these arrays, so they are emptied together with the
    // groups.
    vertices.clear();
    texts.clear();
    clips.clear();

    auto& scenes = SceneManager::Instance();
    for (int s = 0; s < scenes.SceneCount(); ++s) {
        Scene* scene = scenes.GetSceneAt(s);
        if (!scene || !scene->IsLoaded()) continue;
        for (auto* root : scene->Roots()) {
            SeeThrough(nullptr);
            Visit(*root, Context{}, glm::mat4(1.0f), nullptr);
        }
    }
    SeeThrough(nullptr);
    // Runs before the screen's Begin: without an offscreen painter the same painter draws the
    // textures, in Begin and End pairs of its own.
    DrawRenderTextures();

    glm::vec4 background(0.0f, 0.0f, 0.0f, 1.0f);
    // A main camera that draws into a texture does not colour the screen, which then stays black.
    if (const Camera* main = Camera::Main(); main && !main->targetTexture.Get()) background = main->backgroundColor;
    background.a = 1.0f;
    painter.Begin(screenWidth, screenHeight, background);
    Emit(painter, nullptr);

    // The immediate-mode labels, over every canvas.
    painter.SetClip(std::nullopt);
    for (const auto& label : ImmediateGui::Instance().Labels()) {
        PaintText t;
        t.text = label.text;
        t.name = label.text;
        t.size = label.fontSize > 0 ? label.fontSize : DEFAULT_GUI_FONT_SIZE;
        t.width = static_cast<int>(std::ceil(label.rect.z));
        t.height = static_cast<int>(std::ceil(label.rect.w));
        // Label rectangles already count from the top-left with y downwards, so their corners skip
        // ToScreen and its flip.
        glm::vec2 tl(label.rect.x, label.rect.y);
        t.corners[0] = tl;
        t.corners[1] = tl + glm::vec2(label.rect.z, 0.0f);
        t.corners[2] = tl + glm::vec2(label.rect.z, label.rect.w);
        t.corners[3] = tl + glm::vec2(0.0f, label.rect.w);
        painter.DrawText(t, glm::vec4(1.0f));
    }
}

void UiRenderer::DrawRenderTextures() {
    std::vector<Camera*> cameras = Camera::AllEnabled();
    // Cameras without a target are left to the screen pass in Draw.
    std::erase_if(cameras, [](const Camera* c) { return !c->targetTexture.Get(); });
    if (cameras.empty()) return;
    // A stable sort keeps cameras of equal depth in the order AllEnabled gave them.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // Made on the first frame that needs it and then kept. If there is none, the main painter does
    // the work.
    if (!offscreen && makeOffscreen) offscreen = makeOffscreen();
    IPainter& into = offscreen ? *offscreen : painter;
    for (const Camera* c : cameras) {
        RenderTexture* target = c->targetTexture.Get();
        into.Begin(target->width, target->height, c->backgroundColor);
        Emit(into, c);
        int width = 0, height = 0;
        into.ReadPixels(target->pixels, width, height);
        into.End();
    }
}

// Sets the camera and the height used for the flip together, since ToScreen reads both. The height
// is that of the surface drawn on: the camera's target texture, or the screen when there is no
// camera or no target.
void UiRenderer::SeeThrough(const Camera* seenBy) {
    camera = seenBy;
    const RenderTexture* target = seenBy ? seenBy->targetTexture.Get() : nullptr;
    flipHeight = static_cast<float>(target ? target->height : screenHeight);
}

// Carries a point of a rectangle to the target's pixels. Without a camera, world units are taken
// as pixels. World y points up and painter y down, so at a height of 1080 a y of 1000 becomes 80.
glm::vec2 UiRenderer::ToScreen(const glm::mat4& toWorld, glm::vec2 local) const {
    glm::vec3 world(toWorld * glm::vec4(local, 0.0f, 1.0f));
    if (camera) world = camera->WorldToScreenPoint(world);
    return {world.x, flipHeight - world.y};
}

// Adds the area where this rectangle and the current clip overlap and returns its index. A
// negative `current` means no clip so far. The outer area stays in `clips` unchanged, as items
// already recorded and later siblings still refer to it.
int UiRenderer::ClipTo(int current, const glm::mat4& toWorld, const RectTransform::Rect& r) {
    std::vector<glm::vec2> outline;
    for (glm::vec2 corner : {glm::vec2(r.x, r.y), glm::vec2(r.x + r.width, r.y), glm::vec2(r.x + r.width, r.y + r.height),
                             glm::vec2(r.x, r.y + r.height)})
        outline.push_back(ToScreen(toWorld, corner));
    // `exact` means that the box alone describes the area, so the painter's clip is enough and the
    // geometry needs no cutting.
    bool exact = IsAxisAligned(outline);
    if (current >= 0) {
        const ClipArea& outer = clips[static_cast<size_t>(current)];
        // One tilted mask makes every area nested in it inexact. `outer` is last used here, before
        // the push_back below, which may move the array.
        exact = exact && outer.boxIsExact;
        outline = IntersectConvex(outline, outer.outline);
    }
    // When nothing is left of the outline, the box stays at zero size.
    glm::vec2 lo(0.0f), hi(0.0f);
    if (!outline.empty()) {
        lo = hi = outline[0];
        for (glm::vec2 p : outline) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    // An upright box keeps whole pixels (its edges round outwards, as the painter clips by pixels).
    const int x0 = static_cast<int>(std::floor(lo.x)), y0 = static_cast<int>(std::floor(lo.y));
    const int x1 = static_cast<int>(std::ceil(hi.x)), y1 = static_cast<int>(std::ceil(hi.y));
    if (exact && !outline.empty()) {
        // The outline takes the rounded edges too, so nested masks are cut by the same pixels the
        // painter clips to: 10.3 to 20.6 becomes 10 to 21.
        const glm::vec2 a(x0, y0), b(x1, y1);
        outline = {a, {b.x, a.y}, b, {a.x, b.y}};
    }
    clips.push_back({std::move(outline), {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)}, exact});
    return static_cast<int>(clips.size()) - 1;
}

// Depth-first in drawing order; world matrices are carried down, not climbed up for.
void UiRenderer::Visit(SceneObject& object, Context context, const glm::mat4& parentToWorld,
                       const RectTransform::Rect* parentRect) {
    // An inactive object hides its whole subtree, as its children are not visited either.
    if (!object.ActiveSelf()) return;
    auto* rect = object.GetRectTransform();
    const TreePlacement placed = PlaceWithin(object.GetTransform(), parentToWorld, parentRect);
    const RectTransform::Rect& own = placed.rect;  // named references: lambdas below capture them
    const glm::mat4& toWorld = placed.toWorld;
    const auto& components = object.Components();
    // `context` is a copy and ends with this call, but the camera is a member: it is put back at
    // the end so that siblings do not inherit a canvas's camera.
    const Camera* outerCamera = camera;
    // Taken at the root of a tree and handed down; AddText uses it to choose font and mask sizes.
    if (rect && rect->OverlayRoot() && !object.Parent()) context.pixelScale = rect->OverlayScale();
    bool masks = false, hideGraphics = false;
    // What this object starts for itself and its subtree, before its own graphics.
    for (size_t i = 1; i < components.size(); ++i) {  // [0] is the transform
        Component* c = components[i].get();
        if (c->IsDestroyed()) continue;
        if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && canvas->Enabled()) {
            // The outermost canvas opens a group, and so does a nested one that overrides sorting.
            // Other nested canvases add to the group around them.
            if (context.group < 0 || canvas->overrideSorting) {
                const Camera* seenBy = nullptr;
                // A nested canvas keeps the camera of the group it sits in, whatever its own
                // render mode.
                if (context.group >= 0) seenBy = groups[static_cast<size_t>(context.group)].camera;
                else if (canvas->renderMode == Canvas::RenderMode::ScreenSpaceCamera) seenBy = canvas->WorldCamera();
                // The second value numbers the groups as they are met and breaks ties between
                // equal sorting orders in Emit.
                groups.push_back({canvas->sortingOrder, static_cast<int>(groups.size()), seenBy, {}});
                context.group = static_cast<int>(groups.size()) - 1;
                SeeThrough(seenBy);
            }
        } else if (auto* group = dynamic_cast<CanvasGroup*>(c); group && group->Enabled()) {
            // Nested groups multiply: 0.5 inside 0.5 shows at 0.25. Ignoring the parents starts
            // again from 1.
            context.alpha = (group->ignoreParentGroups ? 1.0f : context.alpha) * group->alpha;
        } else if (auto* mask = dynamic_cast<RectMask2D*>(c); mask && mask->Enabled()) {
            masks = true;
            // Mask is also a RectMask2D, so it clips like one; with showMaskGraphic off, the
            // object's own graphics are skipped while its children are still drawn.
            if (auto* shaped = dynamic_cast<Mask*>(c)) hideGraphics = hideGraphics || !shaped->showMaskGraphic;
        }
    }
    // Graphics need a canvas above them and a rectangle. They wait for a second loop so that a
    // canvas, group or mask counts wherever it stands among the components.
    if (context.group >= 0 && rect && !hideGraphics) {
        for (size_t i = 1; i < components.size(); ++i) {
            Component* c = components[i].get();
            auto* graphic = dynamic_cast<Graphic*>(c);
            if (!graphic || c->IsDestroyed() || !graphic->Enabled()) continue;
            if (auto* image = dynamic_cast<Image*>(c)) AddImage(*image, context, toWorld, own);
            else if (auto* raw = dynamic_cast<RawImage*>(c)) AddRawImage(*raw, context, toWorld, own);
            else if (auto* text = dynamic_cast<Text*>(c)) AddText(*text, context, toWorld, own);
        }
    }
    // A mask clips its descendants, not its own graphic.
    if (masks && rect) context.clip = ClipTo(context.clip, toWorld, own);
    // Children are recorded after the object's own graphics and so are drawn over them within a
    // group, later children over earlier ones.
    for (int i = 0; i < object.ChildCount(); ++i) Visit(*object.GetChild(i), context, toWorld, rect ? &own : nullptr);
    SeeThrough(outerCamera);
}

// Each point of the unit square is placed both in the rectangle and in uvRect, so a partly filled
// image shows the matching part of its picture instead of a squeezed whole.
void UiRenderer::AddPolygon(const Texture* texture, const std::vector<glm::vec2>& unit, glm::vec4 uvRect,
                            glm::vec4 color, const Context& context, const glm::mat4& toWorld,
                            const RectTransform::Rect& r, const PaintSampling& sampling) {
    // Also ends the call for the empty outline of a radial fill at zero.
    if (unit.size() < 3) return;
    local.clear();
    for (glm::vec2 p : unit) {
        // uvRect is x, y, width, height with y up; the painter's v runs down the texture.
        glm::vec2 uv(uvRect.x + p.x * uvRect.z, 1.0f - (uvRect.y + p.y * uvRect.w));
        local.push_back({{r.x + p.x * r.width, r.y + p.y * r.height}, uv});
    }
    // AddItem takes everything from `first` to the end as this item's vertices, so the position is
    // noted before AddLocal adds any.
    const size_t first = vertices.size();
    AddLocal(local, context, toWorld);
    AddItem(texture, first, color, context, sampling);
}

// Moves a polygon to target pixels, cuts it if its clip is not an upright box, and appends it as
// triangles. Upright boxes are left to the painter, to which Emit passes the item's clip.
void UiRenderer::AddLocal(std::span<const PaintVertex> polygonIn, const Context& context, const glm::mat4& toWorld) {
    cut.clear();
    for (const auto& v : polygonIn) cut.push_back({ToScreen(toWorld, v.position), v.uv});
    if (context.clip >= 0) {
        const ClipArea& area = clips[static_cast<size_t>(context.clip)];
        if (!area.boxIsExact) {
            std::vector<PaintVertex> whole;
            // The points move to `whole` so that `cut` can receive the result.
            whole.swap(cut);
            ClipToConvex(whole, area.outline, cut);
        }
    }
    // A fan around the first point, from which the whole polygon must be visible: four points give
    // two triangles, fewer than three none.
    for (size_t i = 1; i + 1 < cut.size(); ++i) vertices.insert(vertices.end(), {cut[0], cut[i], cut[i + 1]});
}

void UiRenderer::AddItem(const Texture* texture, std::size_t first, glm::vec4 color, const Context& context,
                         const PaintSampling& sampling) {
    // Geometry that was clipped away leaves no item. This matters beyond saving a draw, because
    // Emit takes a count of 0 as the mark of a text.
    if (vertices.size() == first) return;
    groups[static_cast<size_t>(context.group)].items.push_back(
        {texture, first, vertices.size() - first, color, context.clip, sampling});
}

// Nine parts (Sliced), or the edges and middle repeated (Tiled), in local units:
// one sprite pixel is 100 / pixelsPerUnit units, as for an image at its native size.
void UiRenderer::AddSlicedOrTiled(const Image& image, const Sprite& sprite, glm::vec4 color, const Context& context,
                                  const glm::mat4& toWorld, const RectTransform::Rect& r) {
    if (r.width <= 0 || r.height <= 0) return;
    const Texture& texture = *sprite.texture;
    const float tw = static_cast<float>(texture.width), th = static_cast<float>(texture.height);
    const float unitsPerPixel = sprite.pixelsPerUnit > 0 ? 100.0f / sprite.pixelsPerUnit : 1.0f;
    // Borders in units, shrunk together where the rectangle is smaller than both sides.
    glm::vec4 b = sprite.border * unitsPerPixel;
    // Two borders of 30 in a room of 40 become 20 each, so the grid lines below stay in ascending
    // order.
    auto shrink = [](float& low, float& high, float room) {
        if (low + high <= room) return;
        const float k = room / (low + high);
        low *= k;
        high *= k;
    };
    shrink(b.x, b.z, r.width);
    shrink(b.y, b.w, r.height);
    // The four grid lines of each axis in local units; `us` and `vs` hold the same lines in the
    // texture. Those use the sprite's unshrunk border, so a shrunk border shows its whole picture,
    // only smaller.
    const float xs[4] = {r.x, r.x + b.x, r.x + r.width - b.z, r.x + r.width};
    const float ys[4] = {r.y, r.y + b.y, r.y + r.height - b.w, r.y + r.height};
    const float us[4] = {sprite.x / tw, (sprite.x + sprite.border.x) / tw,
                         (sprite.x + sprite.width - sprite.border.z) / tw, (sprite.x + sprite.width) / tw};
    const float vs[4] = {sprite.y / th, (sprite.y + sprite.border.y) / th,
                         (sprite.y + sprite.height - sprite.border.w) / th, (sprite.y + sprite.height) / th};
    const bool tiled = image.type == Image::Type::Tiled;
    // A repeated part's size: the middle of the sprite, in units.
    float tileW = (sprite.width - sprite.border.x - sprite.border.z) * unitsPerPixel;
    float tileH = (sprite.height - sprite.border.y - sprite.border.w) * unitsPerPixel;
    // Far more tiles than pixels would only cost time: tiles grow to keep their
    // count bounded, along each axis (an edge repeats along one) and over the middle.
    constexpr float MAX_TILES = 16384.0f;
    if (tiled) {
        auto bound = [](float& step, float span) {
            // A span of 32768 with a step of 1 gets a step of 2.
            if (step > 0 && span > step * MAX_TILES) step = span / MAX_TILES;
        };
        bound(tileW, xs[2] - xs[1]);
        bound(tileH, ys[2] - ys[1]);
    }
    if (tiled && tileW > 0 && tileH > 0) {
        // An axis shorter than one tile still counts as one. 256 by 256 tiles are four times the
        // limit, so both sides grow by sqrt(4) = 2 and 128 by 128 remain.
        const float count = std::max(1.0f, (xs[2] - xs[1]) / tileW) * std::max(1.0f, (ys[2] - ys[1]) / tileH);
        if (count > MAX_TILES) {
            const float grow = std::sqrt(count / MAX_TILES);
            tileW *= grow;
            tileH *= grow;
        }
    }
    // The parts of [low, high) in steps, counted rather than summed: a step below
    // the coordinates' precision would never move a running sum on.
    auto parts = [](float low, float high, float step) {
        // The small allowance keeps rounding from adding a sliver: a span of 30 in steps of 10
        // gives 3 parts even if it comes out slightly longer, while 35 gives 4. The cap is applied
        // before the cast to int.
        const float n = std::ceil((high - low - 1e-4f) / step);
        return n > 0 ? static_cast<int>(std::min(n, MAX_TILES + 1.0f)) : 0;
    };
    const size_t first = vertices.size();
    auto quad = [&](float x0, float x1, float y0, float y1, float u0, float u1, float v0, float v1) {
        // Drops parts without area, such as those of a border of zero width.
        if (x1 <= x0 || y1 <= y0) return;
        const PaintVertex corners[4] = {{{x0, y0}, {u0, 1.0f - v0}}, {{x1, y0}, {u1, 1.0f - v0}},
                                        {{x1, y1}, {u1, 1.0f - v1}}, {{x0, y1}, {u0, 1.0f - v1}}};

        AddLocal(corners, context, toWorld);
    };
    // One cell of the 3x3 grid: stretched, or repeated along the axes that tile.
    auto cell = [&](int i, int j) {
        // Corners never repeat, edges repeat along their length and the middle along both axes.
        // Where nothing repeats, or the sprite's borders leave no middle, the step is the whole
        // cell and the part is stretched once.
        const bool repeatX = tiled && i == 1 && tileW > 0, repeatY = tiled && j == 1 && tileH > 0;
        const float stepX = repeatX ? tileW : xs[i + 1] - xs[i], stepY = repeatY ? tileH : ys[j + 1] - ys[j];
        // Written as a negation so that a NaN step is turned away too.
        if (!(stepX > 0) || !(stepY > 0)) return;
        const int columns = parts(xs[i], xs[i + 1], stepX), rows = parts(ys[j], ys[j + 1], stepY);
        for (int row = 0; row < rows; ++row) {
            const float y = ys[j] + static_cast<float>(row) * stepY;
            const float y1 = std::min(y + stepY, ys[j + 1]);
            // The last row may be cut short, and its picture is cut in the same share: in 35 units
            // with steps of 10, the fourth row is 5 high and shows half the tile. Columns do the
            // same below.
            const float v1 = vs[j] + (vs[j + 1] - vs[j]) * (y1 - y) / stepY;
            for (int column = 0; column < columns; ++column) {
                const float x = xs[i] + static_cast<float>(column) * stepX;
                const float x1 = std::min(x + stepX, xs[i + 1]);
                const float u1 = us[i] + (us[i + 1] - us[i]) * (x1 - x) / stepX;
                quad(x, x1, y, y1, us[i], u1, vs[j], v1);
            }
        }
    };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (i != 1 || j != 1 || image.fillCenter) cell(i, j);
    // All the cells go into one item, as they share texture, colour and clip.
    AddItem(sprite.texture.get(), first, color, context, SpriteSampling(sprite));
}

void UiRenderer::AddImage(const Image& image, const Context& context, const glm::mat4& toWorld,
                          const RectTransform::Rect& rect) {
    glm::vec4 color = image.color;
    color.a *= context.alpha;
    if (color.a <= 0.0f) return;
    const Sprite* sprite = image.sprite.Get(image.GetSceneObject()->Name());
    const Texture* texture = sprite ? sprite->texture.get() : nullptr;
    glm::vec4 uv(0.0f, 0.0f, 1.0f, 1.0f);
    RectTransform::Rect r = rect;
    // Keeps the divisions below from meeting a zero side. An image that fails this test still adds
    // its shape, with the full 0 to 1 texture range and default sampling.
    const bool pictured = texture && texture->width > 0 && texture->height > 0 && sprite->width > 0 && sprite->height > 0;
    // A sliced sprite without borders has nothing to keep unstretched and goes on as a plain
    // rectangle.
    if (pictured && ((image.type == Image::Type::Sliced && sprite->HasBorder()) || image.type == Image::Type::Tiled)) {
        AddSlicedOrTiled(image, *sprite, color, context, toWorld, rect);
        return;
    }
    if (pictured) {
        // The sprite's rectangle, measured from the texture's bottom-left.
        const float tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
        uv = {sprite->x / tw, sprite->y / th, sprite->width / tw, sprite->height / th};
        if (image.preserveAspect && r.width > 0 && r.height > 0 &&
            (image.type == Image::Type::Simple || image.type == Image::Type::Filled)) {
            const float aspect = sprite->width / sprite->height;
            // The rectangle shrinks along its longer side and stays centred: a square sprite in
            // 200 by 100 becomes 100 wide and moves 50 to the right.
            if (r.width / r.height > aspect) {
                float w = r.height * aspect;
                r.x += (r.width - w) * 0.5f;
                r.width = w;
            } else {
                float h = r.width / aspect;
                r.y += (r.height - h) * 0.5f;
                r.height = h;
            }
        }
    }
    polygon.clear();
    const float amount = image.FillAmount();
    // A complete fill is the plain rectangle whatever the method, so the sweep is not worked out
    // for it.
    if (image.type != Image::Type::Filled || amount >= 1.0f) {
        polygon = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    } else if (image.fillMethod == Image::FillMethod::Horizontal || image.fillMethod == Image::FillMethod::Vertical) {
        if (amount <= 0.0f) return;
        // The uncovered share of one axis, from the origin's side.
        const int axis = image.fillMethod == Image::FillMethod::Horizontal ? 0 : 1;
        // An odd origin fills from the right or the top: an amount of 0.25 then covers 0.75 to 1.
        const bool fromFar = (image.fillOrigin & 1) != 0;
        glm::vec2 lo(0.0f), hi(1.0f);
        if (fromFar) lo[axis] = 1.0f - amount;
        else hi[axis] = amount;
        polygon = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    } else {
        const float range = image.fillMethod == Image::FillMethod::Radial90 ? 90.0f
                            : image.fillMethod == Image::FillMethod::Radial180 ? 180.0f : 360.0f;
        RadialFillPolygon(range, image.fillOrigin, image.fillClockwise, amount, polygon);
    }
    AddPolygon(texture, polygon, uv, color, context, toWorld, r, pictured ? SpriteSampling(*sprite) : PaintSampling{});
}

void UiRenderer::AddRawImage(const RawImage& raw, const Context& context, const glm::mat4& toWorld,
                             const RectTransform::Rect& rect) {
    glm::vec4 color = raw.color;
    color.a *= context.alpha;
    if (color.a <= 0.0f) return;
    const Texture* texture = raw.texture.Get(raw.GetSceneObject()->Name());
    polygon = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Reads may range over the whole texture here, unlike a sprite's, and without a texture the
    // filter is bilinear.
    AddPolygon(texture, polygon, raw.uvRect, color, context, toWorld, rect,
               {texture ? texture->filterMode : FilterMode::Bilinear, {0.0f, 0.0f, 1.0f, 1.0f}});
}

void UiRenderer::AddText(const Text& text, const Context& context, const glm::mat4& toWorld,
                         const RectTransform::Rect& r) {
    glm::vec4 color = text.color;
    color.a *= context.alpha;
    // Only the groups' alpha is tested here, not the text's own: rich text may give its runs other
    // colours. The combined alpha is tested once the runs are known.
    if (text.text.empty() || text.fontSize <= 0 || r.width <= 0 || r.height <= 0 || context.alpha <= 0.0f) return;
    PaintText t;
    if (const SceneObject* owner = text.GetSceneObject()) t.name = owner->Name();
    t.bold = text.fontStyle == Text::FontStyle::Bold || text.fontStyle == Text::FontStyle::BoldAndItalic;
    t.italic = text.fontStyle == Text::FontStyle::Italic || text.fontStyle == Text::FontStyle::BoldAndItalic;
    t.text = text.text;
    if (text.richText) {
        const TextRun base{{}, text.fontSize, t.bold, t.italic, text.color};
        std::vector<TextRun> runs = ParseRichText(text.text, base);
        // The base style with the first run's characters: if the only run equals it, the markup
        // changed nothing about the style.
        TextRun plain = base;
        if (!runs.empty()) plain.text = runs[0].text;
        if (runs.size() == 1 && runs[0] == plain) {
            t.text = std::move(runs[0].text);  // no tag took effect: a plain text
        } else {
            // Each run in its own colour; the draw adds the groups' alpha only.
            t.text.clear();
            // The joined characters stand for the runs in TextMaskKey and in the test for empty
            // text below.
            for (const TextRun& run : runs) t.text += run.text;
            t.runs = std::move(runs);
            color = {1.0f, 1.0f, 1.0f, context.alpha};
        }
    }
    if (color.a <= 0.0f || t.text.empty()) return;
    t.font = text.font.Get(text.GetSceneObject()->Name());
    const float scale = context.pixelScale;
    // At least 1, so a small scale does not round a font size down to nothing. Size 14 at a scale
    // of 1.5 gives 21.
    auto scaled = [scale](int size) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale))); };
    t.size = scaled(text.fontSize);
    for (TextRun& run : t.runs) run.size = scaled(run.size);
    // Alignments are numbered row by row, three to a row: 5 gives 5 % 3 = 2 across and 5 / 3 = 1
    // down. This relies on PaintText's enumerators having the same order.
    const int a = static_cast<int>(text.alignment);
    t.hAlign = static_cast<PaintText::HAlign>(a % 3);
    t.vAlign = static_cast<PaintText::VAlign>(a / 3);
    t.lineSpacing = text.lineSpacing;
    // The scale goes into the mask's pixel size only; the corners below use the unscaled
    // rectangle, which toWorld places.
    t.width = static_cast<int>(std::ceil(r.width * scale));
    t.height = static_cast<int>(std::ceil(r.height * scale));
    // Local y points up, so the top-left corner is at r.y + r.height. The order, clockwise from
    // there, is the one TextTriangles expects.
    t.corners[0] = ToScreen(toWorld, {r.x, r.y + r.height});
    t.corners[1] = ToScreen(toWorld, {r.x + r.width, r.y + r.height});
    t.corners[2] = ToScreen(toWorld, {r.x + r.width, r.y});
    t.corners[3] = ToScreen(toWorld, {r.x, r.y});
    if (context.clip >= 0) {
        const ClipArea& area = clips[static_cast<size_t>(context.clip)];
        // An empty clip must end the call here: TextTriangles takes an empty clipOutline to mean
        // no clipping at all and would show the whole text.
        if (area.outline.empty()) return;
        if (!area.boxIsExact) t.clipOutline = area.outline;
    }
    texts.push_back(std::move(t));
    // A count of 0 marks the item as a text, and `first` is then an index into `texts` instead of
    // `vertices`.
    groups[static_cast<size_t>(context.group)].items.push_back({nullptr, texts.size() - 1, 0, color, context.clip, {}});
}

// Replays on `into` the groups that belong to `target`, where null means the screen. It changes
// none of the recorded data, so Draw can call it several times for one walk.
void UiRenderer::Emit(IPainter& into, const Camera* target) {
    std::vector<Group*> order;
    order.reserve(groups.size());
    for (auto& g : groups) {
        // A group whose camera has no target texture counts as the screen's.
        const Camera* drawsInto = g.camera && g.camera->targetTexture.Get() ? g.camera : nullptr;
        if (drawsInto == target) order.push_back(&g);
    }
    // Groups with equal sorting orders keep the order in which Visit opened them, so a nested
    // canvas comes after the one around it.
    std::stable_sort(order.begin(), order.end(), [](const Group* a, const Group* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->order < b->order;
    });
    int clip = -2;  // none set yet
    for (const Group* g : order) {
        for (const Item& item : g->items) {
            // The painter keeps its clip between draws, so it is set only where it changes.
            if (item.clip != clip) {
                clip = item.clip;
                if (clip < 0) into.SetClip(std::nullopt);
                else into.SetClip(clips[static_cast<size_t>(clip)].box);
            }
            if (item.count == 0)
                into.DrawText(texts[item.first], item.color);
            else
                into.DrawTriangles(item.texture, std::span<const PaintVertex>(vertices.data() + item.first, item.count),
                                   item.color, item.sampling);
        }
    }
}

}  // namespace slidekit::platform
