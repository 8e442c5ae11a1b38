#pragma once
// What both painters share about reading a picture at another size: halved
// copies for filtered draws below half size, and the area a draw reads.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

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

}  // namespace slidekit::platform
