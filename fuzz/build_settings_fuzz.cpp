// game.json and BuildSettings.json: settings, or a PackError naming the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/GamePacker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        slidekit::script::ParseBuildSettings(text, "game.json");
    } catch (const slidekit::script::PackError&) {
    }
    return 0;
}
