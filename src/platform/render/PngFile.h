#pragma once
// RGBA pictures to and from PNG files (screenshots, golden images).
#include <cstdint>
#include <string>
#include <vector>

namespace slidekit::platform {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, rows from the top
};

// Throws std::runtime_error naming the file and the reason.
void WritePng(const std::string& path, const RgbaImage& image);
RgbaImage ReadPng(const std::string& path);

}  // namespace slidekit::platform
