/*
 * Turns tagged text into styled runs in three passes. The text is first cut into tokens, plain
 * stretches and recognised tags; then a stack pairs closing tags with opening ones; last, a stack
 * of styles is walked over the tokens to build the runs. Whatever fails to be recognised or paired
 * comes out as its own characters, so malformed input loses nothing and raises no error. Tokens
 * only view the input string, while the finished runs own their characters.
 */
#include "platform/render/RichText.h"
#include "platform/NumberChars.h"

#include <charconv>

namespace slidekit::platform {

namespace {

// The views point into the string being parsed, so a token must not outlive it.
struct Token {
    std::string_view raw;  // as written
    enum class Kind { Text, Open, Close } kind = Kind::Text;
    std::string_view name;
    TextRun style;    // Open: what the tag changes, applied to the style around it
    // Set only by the pairing pass; a token left false, plain text included, is printed from raw.
    bool matched = false;
};

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A tag's content (between < and >) as a token; Text when it is no known tag.
Token ReadTag(std::string_view raw, std::string_view content) {
    Token t;
    t.raw = raw;
    const bool closing = !content.empty() && content.front() == '/';
    if (closing) content.remove_prefix(1);
    // Without an equals sign this is npos, and substr then takes the whole content as the name.
    const size_t equals = content.find('=');
    const std::string_view name = content.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? content.substr(equals + 1) : std::string_view();
    if (name != "b" && name != "i" && name != "color" && name != "size") return t;
    if (closing) {
        // A closing tag with a value, such as </b=1>, stays Text.
        if (!hasValue) t.kind = Token::Kind::Close, t.name = name;
        return t;
    }
    if (name == "b" || name == "i") {
        if (!hasValue) t.kind = Token::Kind::Open, t.name = name;
    } else if (name == "color") {
        if (auto color = ParseRichTextColor(value)) {
            t.kind = Token::Kind::Open, t.name = name;
            t.style.color = *color;
        }
    } else {
        int size = 0;
        auto [end, error] = slidekit::platform::FromChars(value.data(), value.data() + value.size(), size);
        // The end check refuses trailing characters: 12px stops at the p and is not a size.
        if (error == std::errc() && end == value.data() + value.size() && size >= 1 && size <= 1000) {
            t.kind = Token::Kind::Open, t.name = name;
            t.style.size = size;
        }
    }
    return t;
}

std::vector<Token> Tokenise(const std::string& text) {
    std::vector<Token> tokens;
    size_t plainFrom = 0;
    auto plainUpTo = [&](size_t end) {
        // Nothing lies between two adjacent tags, so no empty token is made.
        if (end <= plainFrom) return;
        Token plain;
        plain.raw = std::string_view(text).substr(plainFrom, end - plainFrom);
        tokens.push_back(plain);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') continue;
        // Stopping at another < lets a stray one pass: in "a < <b>" the first is skipped and the
        // scan still finds <b>.
        const size_t close = text.find_first_of("<>", i + 1);
        if (close == std::string::npos || text[close] == '<') continue;
        const std::string_view raw(text.data() + i, close - i + 1);
        Token tag = ReadTag(raw, raw.substr(1, raw.size() - 2));
        // plainFrom stays put, so an unknown tag joins the plain text around it.
        if (tag.kind == Token::Kind::Text) continue;
        plainUpTo(i);
        tokens.push_back(tag);
        plainFrom = close + 1;
        // The loop's increment then steps past the closing bracket.
        i = close;
    }
    plainUpTo(text.size());
    return tokens;
}

}  // namespace

std::optional<glm::vec4> ParseRichTextColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        value.remove_prefix(1);
        if (value.size() != 6 && value.size() != 8) return std::nullopt;
        // Alpha starts at 1 for the six-digit form, which fills only three channels.
        float channels[4] = {0, 0, 0, 1};
        for (size_t c = 0; c < value.size() / 2; ++c) {
            const int hi = Hex(value[c * 2]), lo = Hex(value[c * 2 + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // For example, 80 gives 8 * 16 + 0 = 128, about 0.502.
            channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return glm::vec4(channels[0], channels[1], channels[2], channels[3]);
    }
    static const struct {
        std::string_view name;
        unsigned rgb;
    } NAMES[] = {
        {"aqua", 0x00ffff},  {"black", 0x000000}, {"blue", 0x0000ff},     {"brown", 0xa52a2a},   {"cyan", 0x00ffff},
        {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000}, {"grey", 0x808080}, {"lightblue", 0xadd8e6},
        {"lime", 0x00ff00},  {"magenta", 0xff00ff}, {"maroon", 0x800000},  {"navy", 0x000080},   {"olive", 0x808000},
        {"orange", 0xffa500}, {"purple", 0x800080}, {"red", 0xff0000},     {"silver", 0xc0c0c0}, {"teal", 0x008080},
        {"white", 0xffffff}, {"yellow", 0xffff00},
    };
    // The comparison is exact, so Red in capitals or with spaces finds nothing.
    for (const auto& n : NAMES)
        if (n.name == value)
            return glm::vec4(static_cast<float>((n.rgb >> 16) & 0xff) / 255.0f,
                             static_cast<float>((n.rgb >> 8) & 0xff) / 255.0f, static_cast<float>(n.rgb & 0xff) / 255.0f,
                             1.0f);
    return std::nullopt;
}

std::vector<TextRun> ParseRichText(const std::string& text, const TextRun& base) {
    std::vector<Token> tokens = Tokenise(text);
    // Pair each end with the innermost open tag when their names agree.
    std::vector<size_t> open;
    // With <b><i>x</b></i>, </b> meets the open i and stays unmatched, </i> pairs with <i>, and
    // <b> is left open. The result is "<b>" in the base style, then "x</b>" in italics.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Kind::Open) {
            open.push_back(i);
        } else if (tokens[i].kind == Token::Kind::Close && !open.empty() && tokens[open.back()].name == tokens[i].name) {
            tokens[open.back()].matched = tokens[i].matched = true;
            open.pop_back();
        }
    }
    std::vector<TextRun> runs;
    // The base style stays at the bottom: matched pairs nest properly, so each pop undoes an
    // earlier push and back() is valid.
    std::vector<TextRun> styles{base};
    auto append = [&](std::string_view s) {
        if (s.empty()) return;
        const TextRun& style = styles.back();
        // Comparing with the last run rather than watching for tags merges a<b></b>c into the
        // single run "ac".
        if (runs.empty() || runs.back().size != style.size || runs.back().bold != style.bold ||
            runs.back().italic != style.italic || runs.back().color != style.color) {
            runs.push_back(style);
            // The copied style brings along any text the base held, which must not leak into the
            // run.
            runs.back().text.clear();
        }
        runs.back().text.append(s);
    };
    for (const Token& t : tokens) {
        if (!t.matched) {
            append(t.raw);
        } else if (t.kind == Token::Kind::Close) {
            styles.pop_back();
        } else {
            // Starting from the surrounding style keeps outer tags in force, so a size inside <b>
            // stays bold.
            TextRun style = styles.back();
            if (t.name == "b") style.bold = true;
            else if (t.name == "i") style.italic = true;
            else if (t.name == "color") style.color = t.style.color;
            else style.size = t.style.size;
            styles.push_back(style);
        }
    }
    return runs;
}

}  // namespace slidekit::platform
