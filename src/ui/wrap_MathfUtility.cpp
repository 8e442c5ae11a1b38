// Weighted picks and hex colours for scripts:
//   local key = MathfUtility.GetProbability({[1] = 30, [2] = 70})   -- 1 three times in ten
//   local r, g, b, a = MathfUtility.HexToColor("FF000080")
//   local hex = MathfUtility.ColorToHex(1, 0.5, 0, 1)                -- "FF8000FF"
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/LuaFamily.h"
#include "ui/MathfUtility.h"
#include "ui/wrap_UI.h"

namespace slidekit::ui {

namespace {

// A Lua table has no order of its own: the keys are tried in ascending order.
// Pairs other than integer to integer are passed over.
int GetProbability(const script::ScriptTable& comRandoms) {
    constexpr std::int64_t LOW = std::numeric_limits<int>::min(), HIGH = std::numeric_limits<int>::max();
    std::vector<MathfUtility::WeightedKey> weights;
    comRandoms.ForEach(
        [&](std::int64_t key, std::int64_t weight) {
            // A key is handed back, so it must fit; a weight past the int range
            // picks the same keys as the range's end.
            if (key < LOW || key > HIGH)
                throw std::invalid_argument("GetProbability: key " + std::to_string(key) +
                                            " does not fit a 32-bit integer");
            weights.emplace_back(static_cast<int>(key), static_cast<int>(std::clamp(weight, LOW, HIGH)));
        },
        [](const std::string&, const std::string&) {});
    std::sort(weights.begin(), weights.end());
    return MathfUtility::GetProbability(weights);
}

void HexToColor(std::optional<std::string> hex, float& r, float& g, float& b, float& a) {
    glm::vec4 color = MathfUtility::HexToColor(hex.value_or(""));
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

std::string ColorToHex(float r, float g, float b, float a) { return MathfUtility::ColorToHex({r, g, b, a}); }

const script::FamilyFunction mathfFunctions[] = {
    script::Fn<&GetProbability>("GetProbability", "comRandoms",
                                "Draws 0-99 and returns the key (integer keys, by ascending key) whose range of its "
                                "weight in percent holds it; 0 when the weights fall short."),
    script::Fn<&HexToColor>("HexToColor", "hex",
                            "RRGGBBAA to r, g, b, a in 0 to 1; nil or \"\" is opaque black; a short or malformed "
                            "text is an error."),
    script::Fn<&ColorToHex>("ColorToHex", "r, g, b, a",
                            "Each channel times 255 rounded (halves to even) as upper-case RRGGBBAA; not clamped."),
};

}  // namespace

void OpenMathfUtility(lua_State* L) { script::RegisterStatics(L, "MathfUtility", mathfFunctions); }

}  // namespace slidekit::ui
