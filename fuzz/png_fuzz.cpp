// PNG pictures: decoded to RGBA of the size the header gives, or refused with a
// std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/render/PngFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto image = slidekit::platform::DecodePng(std::string_view(reinterpret_cast<const char*>(data), size));
        if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
            std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
