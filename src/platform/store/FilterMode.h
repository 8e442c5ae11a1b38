#pragma once
// How a picture is read when drawn at another size than its own.

namespace slidekit::platform {

enum class FilterMode : unsigned char {
    Point,     // the nearest texel: blocky, for pixel art
    Bilinear,  // the four nearest texels weighted, and halved copies below half size: smooth
};

}  // namespace slidekit::platform
