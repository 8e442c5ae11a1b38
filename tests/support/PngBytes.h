/*
 * Fills an RGBA buffer and encodes it with libpng's simplified API into a string.
 */
#pragma once
// A PNG file of one colour, for tests that load pictures (link PNG::PNG).
#include <png.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace slidekit::testing {

inline std::string PngBytes(int width, int height, std::array<std::uint8_t, 4> rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Four bytes make a pixel, so byte 5 is the second pixel's green, rgba[1].
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = rgba[i % 4];
    png_alloc_size_t size = 0;
    // With a null buffer this call only reports the size needed.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string bytes(size, '\0');
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    // The second call sets size to the bytes really written.
    bytes.resize(size);
    return bytes;
}

}  // namespace slidekit::testing
