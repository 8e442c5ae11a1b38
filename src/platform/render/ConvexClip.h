#pragma once
// Cutting drawn polygons by a convex clip area, so a rotated mask clips to its
// own outline and not to the box around it (Sutherland-Hodgman: one pass per
// edge of the clip area). Texture coordinates are interpolated at the cuts.
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/IPainter.h"

namespace slidekit::platform {

// The part of `polygon` inside the convex polygon `area` (either winding), in
// `out`; empty when nothing is inside or `area` has no area.
void ClipToConvex(std::span<const PaintVertex> polygon, std::span<const glm::vec2> area, std::vector<PaintVertex>& out);

// The overlap of two convex polygons (nested masks).
std::vector<glm::vec2> IntersectConvex(std::span<const glm::vec2> a, std::span<const glm::vec2> b);

// True when `polygon` is a rectangle with sides along the screen's axes.
bool IsAxisAligned(std::span<const glm::vec2> polygon);

}  // namespace slidekit::platform
