// The asset-name mapping: read, or refused with a DataAssetError or a DuplicateKeyError;
// what was read writes out and reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/data/AssetsNameMapping.h"
#include "core/containers/OrderedDictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using slidekit::core::AssetsNameMapping;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto mapping = AssetsNameMapping::FromText(text, "AssetsNameMapping.asset");
        std::string written = mapping.ToText();
        if (AssetsNameMapping::FromText(written, "again").ToText() != written) std::abort();
    } catch (const slidekit::core::DataAssetError&) {
    } catch (const slidekit::core::DuplicateKeyError&) {
    }
    return 0;
}
