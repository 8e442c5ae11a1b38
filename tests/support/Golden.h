#pragma once
// Golden pictures: a drawn image must match its PNG within a tolerance.
// SLIDEKIT_UPDATE_GOLDEN=1 writes them instead (look at them before committing).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/render/PngFile.h"

namespace slidekit::testing {

inline bool MatchesGolden(const platform::RgbaImage& image, const std::string& path, std::string& why) {
    if (const char* update = std::getenv("SLIDEKIT_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        platform::WritePng(path, image);
        return true;
    }
    platform::RgbaImage golden = platform::ReadPng(path);
    if (golden.width != image.width || golden.height != image.height) {
        why = "size differs";
        return false;
    }
    // A few pixels may differ by rounding on another machine's glyph rasteriser; none by much.
    int differing = 0, worst = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(image.pixels[i + c]) - int(golden.pixels[i + c])));
        worst = std::max(worst, d);
        differing += d > 8;
    }
    const int pixels = image.width * image.height;
    if (differing * 200 > pixels || worst > 96) {
        why = std::to_string(differing) + " pixels differ by more than 8, the worst by " + std::to_string(worst);
        return false;
    }
    return true;
}

}  // namespace slidekit::testing
