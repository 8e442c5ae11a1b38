#pragma once
// What both painters share about reading a picture at another size: halved
// copies for filtered draws below half size, the area a draw reads, and the
// pixels and texels of a point-sampled rectangle.
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/IPainter.h"

namespace slidekit::platform {

// Texels as 32-bit words (premultiplied RGBA, red in the low byte) at half the
// size, rounded up: each the mean of the 2x2 under it, the last row and column
// repeated for an odd size.
std::vector<std::uint32_t> HalveTexels(const std::uint32_t* words, int width, int height);

// Premultiplied texels as straight RGBA bytes, for a renderer that multiplies by alpha itself.
std::vector<std::uint8_t> StraightRgba(const std::vector<std::uint32_t>& words);

// How many times a filtered draw halves a picture where one pixel spans `rho`
// texels: 0 below 2, else until it spans fewer than 2 or the picture is one texel.
int HalvingsFor(double rho, int width, int height);

// Texels of a width x height texture that one pixel spans, the larger of its
// two directions, under the affine map of a triangle (positions in pixels,
// texture coordinates 0..1); 0 for a triangle without area.
double TexelsPerPixel(const glm::vec2 positions[3], const glm::vec2 uvs[3], int width, int height);

// A draw's area (texture coordinates u0, v0, u1, v1) in whole texels of a
// width x height texture: x0, y0, x1, y1, at least one texel each way.
glm::ivec4 AreaTexels(glm::vec4 area, int width, int height);

// Two triangles covering an axis-aligned rectangle whose texture coordinates
// follow the axes: u depends on x only, v on y only.
struct AxisQuad {
    float x0, x1, y0, y1;  // x0 < x1, y0 < y1
    float u0, u1, v0, v1;  // at x0, x1 and y0, y1
};

// Whether a vertex's position and texture coordinates are all finite.
bool IsFinite(const PaintVertex& v);

// Whether `v` are two such triangles (six vertices, finite), and which rectangle.
bool FindAxisQuad(std::span<const PaintVertex> v, AxisQuad& quad);

// The texel under texture coordinate `coordinate` (0..1) of a texture `size`
// texels across: floor(coordinate * size), held inside; NaN reads as 0.
int TexelIndex(double coordinate, int size);

// The texel a point-sampled draw shows at pixel `pixel` of a span from p0 to p1
// (pixels) whose coordinates go from t0 to t1: the one under the pixel's centre.
int PointTexel(int pixel, float p0, float p1, float t0, float t1, int size);

// The first pixel whose centre lies at or right of (below) `edge`, with the edge
// taken to 1/256 pixel: a pixel is covered when its centre lies inside a shape,
// one exactly on the left or upper edge included.
int FirstPixelCentreFrom(float edge);

}  // namespace slidekit::platform
