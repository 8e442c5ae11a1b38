/*
 * Writes and reads whole RGBA pictures through libpng's simplified API, turning its failures into
 * exceptions that name the file. Both directions use tightly packed rows from the top.
 */
#include "platform/render/PngFile.h"

#include <png.h>

#include <stdexcept>

namespace slidekit::platform {

void WritePng(const std::string& path, const RgbaImage& image) {
    // libpng is given only a pointer, not the buffer's length, so a short buffer would be read
    // past its end. A 2 x 3 picture needs exactly 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        throw std::runtime_error("PNG '" + path + "': the picture's size does not match its pixels");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        std::string reason = png.message;
        png_image_free(&png);
        throw std::runtime_error("PNG '" + path + "': cannot be written: " + reason);
    }
}

RgbaImage ReadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw std::runtime_error("PNG '" + path + "': cannot be read: " + std::string(png.message));
    // Has to be set between the two read calls: it makes libpng convert whatever the file holds to
    // RGBA, and PNG_IMAGE_SIZE below computes the buffer size from it.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        std::string reason = png.message;
        png_image_free(&png);
        throw std::runtime_error("PNG '" + path + "': cannot be decoded: " + reason);
    }
    return image;
}

}  // namespace slidekit::platform
