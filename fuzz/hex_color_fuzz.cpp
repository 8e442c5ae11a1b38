// Colour texts: a colour whose text is the first eight characters in upper
// case, or an invalid_argument; nothing is read past the text's end.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/MathfUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using slidekit::ui::MathfUtility;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        glm::vec4 color = MathfUtility::HexToColor(text);
        for (int i = 0; i < 4; ++i)
            if (!(color[i] >= 0.0f && color[i] <= 1.0f)) std::abort();
        std::string expected = text.empty() ? "000000FF" : std::string(text.substr(0, 8));
        std::transform(expected.begin(), expected.end(), expected.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (MathfUtility::ColorToHex(color) != expected) std::abort();
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
