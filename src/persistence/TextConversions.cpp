#include "persistence/TextConversions.h"

namespace slidekit::persistence {

namespace {
constexpr char16_t REPLACEMENT = u'\uFFFD';

// The bytes a lead byte may be followed by: the second byte's range (which
// excludes overlong forms, surrogates and code points past U+10FFFF) and how
// many continuation bytes follow in all. Zero length: not a lead byte.
struct LeadByte {
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    int continuations = 0;
};

LeadByte Lead(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return {0x80, 0xBF, 1};
    if (c == 0xE0) return {0xA0, 0xBF, 2};
    if (c == 0xED) return {0x80, 0x9F, 2};
    if (c >= 0xE1 && c <= 0xEF) return {0x80, 0xBF, 2};
    if (c == 0xF0) return {0x90, 0xBF, 3};
    if (c >= 0xF1 && c <= 0xF3) return {0x80, 0xBF, 3};
    if (c == 0xF4) return {0x80, 0x8F, 3};
    return {0x80, 0xBF, 0};
}
}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        LeadByte lead = Lead(c);
        char32_t cp = c & (0x3Fu >> lead.continuations);
        std::size_t next = i + 1;
        int taken = 0;
        for (; taken < lead.continuations && next < text.size(); ++taken, ++next) {
            auto b = static_cast<unsigned char>(text[next]);
            unsigned char low = taken == 0 ? lead.secondLow : 0x80;
            unsigned char high = taken == 0 ? lead.secondHigh : 0xBF;
            if (b < low || b > high) break;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        // Not a lead byte, or cut short: one replacement for the bytes taken so far,
        // and the byte that broke the sequence starts the next one.
        if (lead.continuations == 0 || taken < lead.continuations) {
            out.push_back(REPLACEMENT);
            i = next;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i = next;
    }
    return out;
}

}  // namespace slidekit::persistence
