/*
 * Checks Utf8ToUtf16 against a table of byte strings and the UTF-16 units each must give. The
 * well-formed rows sit at the edges of the encoding lengths and of the surrogate range, where an
 * off-by-one would show. The ill-formed rows fix how many U+FFFD come out, not just that some do.
 */
#include "persistence/TextConversions.h"

#include <gtest/gtest.h>

#include <string>

namespace slidekit::persistence {
namespace {

constexpr char16_t R = u'\uFFFD';

// A valid beginning that is cut short gives one replacement, and the unit after it is kept: E2 82
// 41 becomes R, A. Where the second byte already rules the sequence out, as in E0 80 AF, each byte
// is replaced on its own, giving three.
TEST(Utf8ToUtf16, WellFormedTextConvertsAndEveryIllFormedPartBecomesOneReplacement) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string units;
    } cases[] = {
        {"ascii", "Az09", u"Az09"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"first after the surrogates", "\xEE\x80\x80", u"\uE000"},
        {"last of the basic plane", "\xEF\xBF\xBF", u"\uFFFF"},
        {"four bytes, a surrogate pair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"highest code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        // Overlong forms spell a character with more bytes than it needs: never that character.
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"overlong NUL", "\xC0\x80", {R, R}},
        {"overlong in three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"overlong in four bytes", "\xF0\x82\x82\xAC", {R, R, R, R}},
        // UTF-16 surrogates encoded on their own are not characters.
        {"lone high surrogate", "\xED\xA0\x80", {R, R, R}},
        {"lone low surrogate", "\xED\xBF\xBF", {R, R, R}},
        {"surrogate pair encoded apart", "\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"never a lead byte", "\xF5\x80", {R, R}},
        {"stray continuation", "a\x80" "b", {u'a', R, u'b'}},
        {"cut short by a letter", "\xE2\x82" "A", {R, u'A'}},
        {"cut short by the end", "x\xF0\x9F\x98", {u'x', R}},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.units) << c.what;
}

}  // namespace
}  // namespace slidekit::persistence
