/*
 * Does the arithmetic for drawing textures at other sizes. For filtered draws, the texels spanned
 * by one pixel give a number of halvings, and each halving averages blocks of four texels. For
 * point-sampled draws, six vertices are recognised as an upright rectangle, and pixel centres are
 * then mapped to texels along each axis separately. The functions keep no state, and the index
 * functions hold their results inside the texture.
 */
#include "platform/render/HalvedTexels.h"

#include <algorithm>
#include <cmath>

namespace slidekit::platform {

namespace {

// The mean of four pixels, rounded, in each byte.
std::uint32_t Average4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // Picks two bytes that lie 16 bits apart, so two channels are summed at once: 4 * 255 + 2 =
    // 1022 fits in 16 bits and never carries into the neighbour. The added 2 in each half rounds
    // the division by 4, and the final mask drops bits shifted down from the upper half.
    constexpr std::uint32_t M = 0x00FF00FFu;
    const std::uint32_t rb = ((a & M) + (b & M) + (c & M) + (d & M) + 0x00020002u) >> 2;
    const std::uint32_t ag = (((a >> 8) & M) + ((b >> 8) & M) + ((c >> 8) & M) + ((d >> 8) & M) + 0x00020002u) >> 2;
    return (rb & M) | ((ag & M) << 8);
}

}  // namespace

std::vector<std::uint32_t> HalveTexels(const std::uint32_t* words, int width, int height) {
    const int hw = (width + 1) / 2, hh = (height + 1) / 2;
    std::vector<std::uint32_t> half(static_cast<size_t>(hw) * static_cast<size_t>(hh));
    for (int y = 0; y < hh; ++y) {
        const std::uint32_t* r0 = words + static_cast<size_t>(2 * y) * width;
        const std::uint32_t* r1 = words + static_cast<size_t>(std::min(2 * y + 1, height - 1)) * width;
        for (int x = 0; x < hw; ++x) {
            // A width of 5 gives 3 columns; the last one reads column 4 twice.
            const int x0 = 2 * x, x1 = std::min(2 * x + 1, width - 1);
            half[static_cast<size_t>(y) * hw + x] = Average4(r0[x0], r0[x1], r1[x0], r1[x1]);
        }
    }
    return half;
}

std::vector<std::uint8_t> StraightRgba(const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> out(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::uint32_t w = words[i], a = w >> 24;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t v = (w >> (8 * c)) & 255;
            // Divides by alpha with rounding: 64 at alpha 128 becomes 128. The limit catches a
            // channel larger than its alpha, and alpha 0 gives black instead of a division by
            // zero.
            out[i * 4 + c] = static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, (v * 255 + a / 2) / a) : 0);
        }
        out[i * 4 + 3] = static_cast<std::uint8_t>(a);
    }
    return out;
}

int HalvingsFor(double rho, int width, int height) {
    int level = 0;
    // A rho of 5 goes to 2.5 and then 1.25, so two halvings. The size test also ends the loop for
    // an infinite rho.
    while (rho >= 2 && ((width >> level) > 1 || (height >> level) > 1)) {
        rho /= 2;
        ++level;
    }
    return level;
}

double TexelsPerPixel(const glm::vec2 positions[3], const glm::vec2 uvs[3], int width, int height) {
    const double ex1 = positions[1].x - positions[0].x, ey1 = positions[1].y - positions[0].y;
    const double ex2 = positions[2].x - positions[0].x, ey2 = positions[2].y - positions[0].y;
    const double det = ex1 * ey2 - ex2 * ey1;
    if (det == 0 || !std::isfinite(det)) return 0;
    // d(texel)/dx and d(texel)/dy for u and for v.
    auto gradient = [&](double a0, double a1, double a2, double scale, double& dx, double& dy) {
        const double d1 = (a1 - a0) * scale, d2 = (a2 - a0) * scale;
        // Solves the two edge equations by Cramer's rule, det being twice the triangle's signed
        // area. Ten pixels across 40 texels give a step of 4 per pixel.
        dx = (d1 * ey2 - d2 * ey1) / det;
        dy = (d2 * ex1 - d1 * ex2) / det;
    };
    double ux, uy, vx, vy;
    gradient(uvs[0].x, uvs[1].x, uvs[2].x, width, ux, uy);
    gradient(uvs[0].y, uvs[1].y, uvs[2].y, height, vx, vy);
    return std::max(std::hypot(ux, vx), std::hypot(uy, vy));
}

glm::ivec4 AreaTexels(glm::vec4 area, int width, int height) {
    auto edge = [](float at, int size) {
        const float whole = std::round(at * static_cast<float>(size));
        // Range checks come before the cast, because converting a float outside int's range is
        // undefined.
        return !(whole > 0) ? 0 : whole >= static_cast<float>(size) ? size : static_cast<int>(whole);  // NaN reads as 0
    };
    glm::ivec4 t;
    // The start stays one short of the size to leave room for a texel: in a width of 64, an area
    // from 1 to 1 becomes 63 to 64.
    t.x = std::min(edge(area.x, width), width - 1);
    t.y = std::min(edge(area.y, height), height - 1);
    t.z = std::max(edge(area.z, width), t.x + 1);
    t.w = std::max(edge(area.w, height), t.y + 1);
    return t;
}

bool IsFinite(const PaintVertex& v) {
    return std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.uv.x) && std::isfinite(v.uv.y);
}

bool FindAxisQuad(std::span<const PaintVertex> v, AxisQuad& quad) {
    if (v.size() != 6 || !std::all_of(v.begin(), v.end(), IsFinite)) return false;
    float xs[2], ys[2];
    int nx = 0, ny = 0;
    int corner[6];
    for (size_t i = 0; i < 6; ++i) {
        const glm::vec2 p = v[i].position;
        int xi = 0, yi = 0;
        while (xi < nx && xs[xi] != p.x) ++xi;
        if (xi == nx) {
            if (nx == 2) return false;
            xs[nx++] = p.x;
        }
        while (yi < ny && ys[yi] != p.y) ++yi;
        if (yi == ny) {
            if (ny == 2) return false;
            ys[ny++] = p.y;
        }
        // Numbers the corners 0 to 3: bit 0 is the x index and bit 1 the y index, in order of
        // first appearance, not yet sorted.
        corner[i] = xi | (yi << 1);
    }
    if (nx != 2 || ny != 2) return false;
    // Each triangle three corners, the two missing opposite ones: they meet on a diagonal.
    int missing[2];
    for (int t = 0; t < 2; ++t) {
        const int* c = corner + 3 * t;
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) return false;
        // All four numbers add up to 6, so corners 0, 1 and 3 leave 2 missing, and 0, 3 and 2
        // leave 1. Opposite corners differ in both bits, hence the test for 3 below.
        missing[t] = 6 - c[0] - c[1] - c[2];
    }
    if ((missing[0] ^ missing[1]) != 3) return false;
    float us[2] = {0, 0}, vs[2] = {0, 0};
    bool uSet[2] = {false, false}, vSet[2] = {false, false};
    for (size_t i = 0; i < 6; ++i) {
        const int xi = corner[i] & 1, yi = corner[i] >> 1;
        // Vertices sharing an x must agree exactly on u, and those sharing a y on v; a rotated or
        // skewed picture fails here.
        if (uSet[xi] && us[xi] != v[i].uv.x) return false;
        if (vSet[yi] && vs[yi] != v[i].uv.y) return false;
        us[xi] = v[i].uv.x;
        vs[yi] = v[i].uv.y;
        uSet[xi] = vSet[yi] = true;
    }
    // Sorts the positions and takes the texture coordinates along, so a mirrored picture keeps u0
    // > u1 or v0 > v1.
    const int lx = xs[0] < xs[1] ? 0 : 1, ly = ys[0] < ys[1] ? 0 : 1;
    quad = {xs[lx], xs[1 - lx], ys[ly], ys[1 - ly], us[lx], us[1 - lx], vs[ly], vs[1 - ly]};
    return true;
}

int TexelIndex(double coordinate, int size) {
    const double at = std::floor(coordinate * size);
    return !(at > 0) ? 0 : at >= size ? size - 1 : static_cast<int>(at);  // NaN reads as 0
}

int PointTexel(int pixel, float p0, float p1, float t0, float t1, int size) {
    // p0 and p1 must differ, as they do in an AxisQuad. Pixel 2 of a span 0 to 8 over 4 texels has
    // its centre at 0.3125, which is texel 1.
    const double step = (static_cast<double>(t1) - t0) / (static_cast<double>(p1) - p0);
    return TexelIndex(t0 + (pixel + 0.5 - p0) * step, size);
}

int FirstPixelCentreFrom(float edge) {
    constexpr float FARTHEST = 1 << 20;  // pixels; as far as a painter draws
    const auto fixed = std::llround(static_cast<double>(std::clamp(edge, -FARTHEST, FARTHEST)) * 256);
    // ceil((fixed - 128) / 256) in whole numbers
    const long long shifted = fixed - 128;
    // Integer division rounds toward zero, so each sign needs its own form. An edge at 2.5 gives
    // pixel 2, and one at 2.51 gives pixel 3.
    return static_cast<int>(shifted >= 0 ? (shifted + 255) / 256 : -((-shifted) / 256));
}

}  // namespace slidekit::platform
