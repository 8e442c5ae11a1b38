#pragma once
// PNG files for tests that load pictures (link PNG::PNG).
#include <png.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace slidekit::testing {

// A PNG of `pixels` in libpng's simplified `format` (PNG_FORMAT_RGBA: four
// bytes a pixel; PNG_FORMAT_LINEAR_Y: one 16-bit grey sample, marked linear).
inline std::string PngOf(int width, int height, png_uint_32 format, const void* pixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr);
    std::string bytes(size, '\0');
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, nullptr);
    bytes.resize(size);
    return bytes;
}

inline std::string PngBytes(int width, int height, std::array<std::uint8_t, 4> rgba) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = rgba[i % 4];
    return PngOf(width, height, PNG_FORMAT_RGBA, pixels.data());
}

}  // namespace slidekit::testing
