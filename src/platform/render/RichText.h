#pragma once
// Rich-text tags of a text whose rich-text flag is on: <b>, <i>,
// <color=#RRGGBB>, <color=#RRGGBBAA> or a colour's name, <size=N> (pixels,
// 1 to 1000), each ended by </b>, </i>, </color>, </size> and nesting. A tag
// that is not one of these, has a value it cannot take, is never closed, or
// closes one that is not the innermost open is shown as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/render/IPainter.h"

namespace slidekit::platform {

// The runs of `text` in `base`'s style changed by its tags; neighbouring runs
// of one style are one, empty runs are dropped.
std::vector<TextRun> ParseRichText(const std::string& text, const TextRun& base);

// "#RRGGBB", "#RRGGBBAA" or a name (red, blue, orange, ...), as RGBA 0..1.
std::optional<glm::vec4> ParseRichTextColor(std::string_view value);

}  // namespace slidekit::platform
