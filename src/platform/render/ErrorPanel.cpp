/*
 * Draws an error message as a filled rectangle with text on top, using only the painter's triangle
 * and text calls. Margin and letter size follow the shorter side of the panel, and tabs are
 * expanded before the text is handed over.
 */
#include "platform/render/ErrorPanel.h"

#include <algorithm>

namespace slidekit::platform {

std::string ExpandTabs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    int column = 0;
    for (char c : text) {
        if (c == '\t') {
            // Adds at least one space: a tab at column 2 gives two spaces, one at column 4 gives
            // four and ends at column 8.
            do out += ' ';
            while (++column % TAB_COLUMNS != 0);
            continue;
        }
        out += c;
        if (c == '\n') column = 0;
        // A character's later UTF-8 bytes take no column of their own.
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
    }
    return out;
}

void PaintErrorPanel(IPainter& painter, std::string_view text, int x, int y, int width, int height) {
    const auto left = static_cast<float>(x), top = static_cast<float>(y);
    const auto right = left + static_cast<float>(width), bottom = top + static_cast<float>(height);
    const PaintVertex area[6] = {{{left, top}, {}},     {{right, top}, {}},   {{right, bottom}, {}},
                                 {{left, top}, {}},     {{right, bottom}, {}}, {{left, bottom}, {}}};
    // Drawn before the text, which would otherwise be covered.
    painter.DrawTriangles(nullptr, area, {0.18f, 0.04f, 0.04f, 1.0f});

    // A panel of 800 x 600 gets a margin of 15, letters of size 20 and a text box of 770 x 570.
    // The lower limits keep tiny panels readable and the box at least one pixel each way.
    const int margin = std::max(4, std::min(width, height) / 40);
    PaintText paint;
    paint.text = ExpandTabs(text);
    paint.name = "error panel";
    paint.size = std::max(10, std::min(width, height) / 30);
    paint.width = std::max(1, width - 2 * margin);
    paint.height = std::max(1, height - 2 * margin);
    const float textLeft = left + static_cast<float>(margin), textTop = top + static_cast<float>(margin);
    const float textRight = textLeft + static_cast<float>(paint.width), textBottom = textTop + static_cast<float>(paint.height);
    paint.corners[0] = {textLeft, textTop};
    paint.corners[1] = {textRight, textTop};
    paint.corners[2] = {textRight, textBottom};
    paint.corners[3] = {textLeft, textBottom};
    painter.DrawText(paint, {1.0f, 0.92f, 0.85f, 1.0f});
}

}  // namespace slidekit::platform
