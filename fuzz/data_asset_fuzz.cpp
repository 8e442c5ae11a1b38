// Data assets of any registered type: read, or refused with a DataAssetError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/data/DataAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto asset = slidekit::core::DataAssetSerializer::Parse(text, "fuzz.asset");
        // What was read writes out again and reads back.
        std::string again = slidekit::core::DataAssetSerializer::ToText(*asset);
        slidekit::core::DataAssetSerializer::Parse(again, "fuzz.asset (again)");
    } catch (const slidekit::core::DataAssetError&) {
    }
    return 0;
}
