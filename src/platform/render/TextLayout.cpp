#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace slidekit::platform {

namespace {

// Code points at which a line may break before and after (CJK and wider).
bool BreaksAround(char32_t c) { return c >= 0x2E80; }

// The byte length of the UTF-8 sequence starting at `s[i]`, and its code point.
size_t NextCodePoint(const std::string& s, size_t i, char32_t& c) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) n = 1;
    c = n == 1 ? b : static_cast<char32_t>(b & (0x7F >> n));
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return n;
}

}  // namespace

std::vector<std::string> WrapText(IFontFace& face, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    std::string line, token;
    auto flush = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        line.clear();
    };
    auto place = [&] {
        if (token.empty()) return;
        if (!line.empty() && face.Measure(line + token) > maxWidth) {
            flush();
            size_t lead = token.find_first_not_of(' ');
            token.erase(0, lead == std::string::npos ? token.size() : lead);
        }
        line += token;
        token.clear();
    };
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        size_t n = NextCodePoint(text, i, c);
        if (c == '\n') {
            place();
            flush();
        } else if (BreaksAround(c)) {
            place();
            token.assign(text, i, n);
            place();
        } else {
            if (c != ' ' && !token.empty() && token.back() == ' ') place();
            token.append(text, i, n);
        }
        i += n;
    }
    place();
    if (!line.empty() || lines.empty()) flush();
    return lines;
}

std::vector<TextLine> LayOutText(IFontFace& face, const PaintText& t) {
    const int w = std::min(t.width, MAX_TEXT_SIDE), h = std::min(t.height, MAX_TEXT_SIDE);
    std::vector<std::string> wrapped = WrapText(face, t.text, w);
    const float step = static_cast<float>(face.LineSkip()) * t.lineSpacing;
    const float total = step * static_cast<float>(wrapped.size() - 1) + static_cast<float>(face.Height());
    float top = 0.0f;
    if (t.vAlign == PaintText::VAlign::Middle) top = (static_cast<float>(h) - total) * 0.5f;
    else if (t.vAlign == PaintText::VAlign::Lower) top = static_cast<float>(h) - total;
    std::vector<TextLine> lines;
    lines.reserve(wrapped.size());
    for (size_t n = 0; n < wrapped.size(); ++n) {
        if (wrapped[n].empty()) continue;
        int x = 0;
        if (t.hAlign != PaintText::HAlign::Left) {
            const int lineWidth = face.Measure(wrapped[n]);
            x = t.hAlign == PaintText::HAlign::Center ? (w - lineWidth) / 2 : w - lineWidth;
        }
        const int y = static_cast<int>(std::lround(top + step * static_cast<float>(n)));
        lines.push_back({std::move(wrapped[n]), x, y});
    }
    return lines;
}

TextMask RenderTextMask(IFontFace& face, const PaintText& text) {
    TextMask mask;
    mask.width = std::clamp(text.width, 0, MAX_TEXT_SIDE);
    mask.height = std::clamp(text.height, 0, MAX_TEXT_SIDE);
    mask.alpha.assign(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height), 0);
    for (const TextLine& line : LayOutText(face, text)) face.DrawLine(line.text, line.x, line.y, mask);
    int x0 = mask.width, y0 = mask.height, x1 = 0, y1 = 0;
    for (int y = 0; y < mask.height; ++y) {
        const std::uint8_t* row = mask.alpha.data() + static_cast<size_t>(y) * mask.width;
        int first = 0;
        while (first < mask.width && row[first] == 0) ++first;
        if (first == mask.width) continue;
        int last = mask.width;
        while (row[last - 1] == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    mask.lit = x1 > x0 ? PaintClip{x0, y0, x1 - x0, y1 - y0} : PaintClip{};
    return mask;
}

std::string TextMaskKey(const PaintText& t) {
    std::ostringstream key;
    key << static_cast<const void*>(t.font) << '|' << t.size << '|' << t.bold << t.italic << '|'
        << static_cast<int>(t.hAlign) << static_cast<int>(t.vAlign) << '|' << t.lineSpacing << '|'
        << std::min(t.width, MAX_TEXT_SIDE) << 'x' << std::min(t.height, MAX_TEXT_SIDE) << '|' << t.text;
    return key.str();
}

}  // namespace slidekit::platform
