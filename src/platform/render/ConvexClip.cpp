/*
 * Clips a convex polygon by walking the edges of a clip area and keeping, for each edge, what lies
 * on its inner side. The signed area tells which side that is, so both windings work. Intersecting
 * two outlines reuses the same clipper with dummy texture coordinates.
 */
#include "platform/render/ConvexClip.h"

#include <cmath>

namespace slidekit::platform {

namespace {

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

float TwiceSignedArea(std::span<const glm::vec2> p) {
    float twice = 0.0f;
    // The shoelace sum, closed by the wrap to the first point; the sign gives the winding, and a
    // unit square gives 2 or -2.
    for (size_t i = 0; i < p.size(); ++i) twice += Cross(p[i], p[(i + 1) % p.size()]);
    return twice;
}

}  // namespace

void ClipToConvex(std::span<const PaintVertex> polygon, std::span<const glm::vec2> area, std::vector<PaintVertex>& out) {
    // `polygon` must not view `out` itself, since this assignment overwrites it.
    out.assign(polygon.begin(), polygon.end());
    const float twice = TwiceSignedArea(area);
    if (area.size() < 3 || std::abs(twice) < 1e-6f) {
        out.clear();
        return;
    }
    const float winding = twice > 0.0f ? 1.0f : -1.0f;
    std::vector<PaintVertex> in;
    for (size_t e = 0; e < area.size() && !out.empty(); ++e) {
        const glm::vec2 a = area[e], edge = area[(e + 1) % area.size()] - a;
        // Positive on the inner side of the edge, whatever the winding.
        auto side = [&](glm::vec2 p) { return winding * Cross(edge, p - a); };
        // The result of the last edge becomes the input of this one; swapping keeps both buffers'
        // memory for reuse.
        in.swap(out);
        out.clear();
        for (size_t i = 0; i < in.size(); ++i) {
            const PaintVertex& p = in[i];
            const PaintVertex& q = in[(i + 1) % in.size()];
            const float sp = side(p.position), sq = side(q.position);
            if (sp >= 0.0f) out.push_back(p);
            if ((sp >= 0.0f) != (sq >= 0.0f)) {
                // With distances 3 and -1 the cut lies at t = 0.75. The signs differ here, so the
                // divisor cannot be zero.
                const float t = sp / (sp - sq);
                out.push_back({p.position + (q.position - p.position) * t, p.uv + (q.uv - p.uv) * t});
            }
        }
    }
    // Fewer than three points enclose nothing to draw.
    if (out.size() < 3) out.clear();
}

std::vector<glm::vec2> IntersectConvex(std::span<const glm::vec2> a, std::span<const glm::vec2> b) {
    std::vector<PaintVertex> polygon, cut;
    for (glm::vec2 p : a) polygon.push_back({p, {0.0f, 0.0f}});
    ClipToConvex(polygon, b, cut);
    std::vector<glm::vec2> out;
    for (const auto& v : cut) out.push_back(v.position);
    return out;
}

bool IsAxisAligned(std::span<const glm::vec2> p) {
    if (p.size() != 4) return false;
    constexpr float EPS = 1e-3f;
    auto same = [](float x, float y) { return std::abs(x - y) < EPS; };
    // Either the first side is horizontal and the second vertical, or the other way round.
    const bool a = same(p[0].y, p[1].y) && same(p[1].x, p[2].x) && same(p[2].y, p[3].y) && same(p[3].x, p[0].x);
    const bool b = same(p[0].x, p[1].x) && same(p[1].y, p[2].y) && same(p[2].x, p[3].x) && same(p[3].y, p[0].y);
    return a || b;
}

}  // namespace slidekit::platform
