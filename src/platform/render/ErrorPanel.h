#pragma once
// The panel a window shows an error on: a dark red area with the text in light
// letters, wrapped and cut at the bottom. Tabs (a traceback's indent) become
// spaces to the next stop, since no font has a glyph for them.
#include <string>
#include <string_view>

#include "platform/render/IPainter.h"

namespace slidekit::platform {

constexpr int TAB_COLUMNS = 4;

// `text` with each tab replaced by the spaces up to the next multiple of
// TAB_COLUMNS characters of its line.
std::string ExpandTabs(std::string_view text);

// Paints the panel over x, y, width x height (pixels from the top-left) of the
// frame the painter has begun.
void PaintErrorPanel(IPainter& painter, std::string_view text, int x, int y, int width, int height);

}  // namespace slidekit::platform
