#pragma once
// A game whose score label is in a Latin display font (Liberation Sans) and
// shows Chinese, a check mark, an emoji, an Armenian letter only the game's
// fallback font (DejaVu Sans) has, and a character no font has.
#include <string>

#include "support/TempDir.h"

namespace slidekit::testing {

inline constexpr const char* MIXED_SCORE_TEXT = "Score 你好 ✓ 🎉 Ա \uE000";

// `fallbacks` is game.json's "fontFallbacks" (JSON), empty for none.
inline void WriteMixedTextGame(TempDir& tmp, const std::string& fallbacks = R"(["Extra"])") {
    tmp.Write("game/game.json", R"({"screen": [240, 60])" + (fallbacks.empty() ? "" : ", \"fontFallbacks\": " + fallbacks) + "}");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    tmp.Write("game/resources/Fonts/Display.ttf",
              ReadFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
    tmp.Write("game/resources/Fonts/Extra.ttf", ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    tmp.Write("game/resources/UI/Screen.prefab", std::string(R"({"name": "Screen",
      "rectTransform": {"overlayRoot": true}, "components": [{"kind": "Canvas"}],
      "children": [{"name": "Score", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [230, 40],
                    "anchoredPosition": [120, 30]},
                    "components": [{"kind": "Text", "text": ")") + MIXED_SCORE_TEXT + R"(", "font": "Display",
                                    "fontSize": 20, "color": [1, 0, 0, 1]}]}]})");
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Screen", function(object) end)
end
)");
}

}  // namespace slidekit::testing
