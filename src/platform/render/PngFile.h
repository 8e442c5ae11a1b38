#pragma once
// RGBA pictures to and from PNG files (textures, screenshots, golden images).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace slidekit::platform {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, rows from the top
};

// Decodes a PNG of any colour type, bit depth and interlacing to 8-bit RGBA.
// 16-bit samples are scaled to 8 bits; pictures without alpha get 255, and a
// transparency chunk becomes alpha. Samples are taken as sRGB: gAMA, cHRM, sRGB
// and iCCP chunks are read past and change no pixel. Throws std::runtime_error
// with the reason (the caller names the file).
RgbaImage DecodePng(std::string_view bytes);

// An 8-bit RGBA PNG of the picture, made for speed over size (screenshots of
// flat screens). Throws std::runtime_error with the reason.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);

// Replaces the file whole (readers never see a part of it), without flushing it
// to disk. Throws std::runtime_error naming the file and the reason.
void WritePng(const std::string& path, const RgbaImage& image);
RgbaImage ReadPng(const std::string& path);

}  // namespace slidekit::platform
