/*
 * Turns typed puzzles into the numbers the solvers take: a sliding-block board, a tile list or an
 * exit side. ParseBlockBoard sorts its text by the characters in it and hands it to ParseNumbers
 * or ParseGrid, while ParseTiles goes straight to ParseNumbers. On failure these return an empty
 * optional and put the reason in `error`, which stays untouched on success. Only the form of a
 * number list is checked here, so words that make no possible board still parse.
 */
#include "solvers/BoardText.h"
#include "platform/NumberChars.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fmt/format.h>
#include <map>

namespace slidekit::solvers {

namespace {

// std::isspace is undefined for negative values and char may be signed, so the byte is made
// unsigned first.
bool IsSeparator(char c) { return c == ',' || std::isspace(static_cast<unsigned char>(c)); }

// Runs of separators count as one, so "1,,2" gives 1 and 2, and text of nothing but separators
// fails as having no numbers.
template <typename T>
std::optional<std::vector<T>> ParseNumbers(std::string_view text, std::string& error) {
    std::vector<T> values;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        std::string_view token = text.substr(i, end - i);
        T value{};
        auto [ptr, ec] = slidekit::platform::FromChars(token.data(), token.data() + token.size(), value);
        // Stopping before the token's end is a failure too; otherwise "12a" would pass as 12.
        if (ec != std::errc() || ptr != token.data() + token.size()) {
            error = fmt::format("'{}' is not a whole number{}", token,
                                ec == std::errc::result_out_of_range ? " in range" : "");
            return std::nullopt;
        }
        values.push_back(value);
        i = end;
    }
    if (values.empty()) {
        error = "no numbers given";
        return std::nullopt;
    }
    return values;
}

std::optional<std::vector<std::int64_t>> ParseGrid(std::string_view cells, std::string& error) {
    struct Cells {
        // The starting bounds lie outside 1..6, so a letter's first cell replaces all four.
        int minX = 7, minY = 7, maxX = 0, maxY = 0, count = 0;
    };
    std::vector<char> order;  // letters in reading order of their first cell, 'x' cells apart
    std::map<char, Cells> letters;
    std::vector<std::int64_t> board{0};
    std::vector<std::pair<std::size_t, std::int64_t>> fixedCells;  // reading position, word
    for (std::size_t i = 0; i < cells.size(); ++i) {
        char c = cells[i];
        int x = static_cast<int>(i % 6) + 1;
        // Text runs from the top row down while y grows upwards: cell 0 is (1, 6) and cell 35 is
        // (6, 1).
        int y = 6 - static_cast<int>(i / 6);
        if (c == '.') continue;
        if (c == 'x') {
            fixedCells.push_back({order.size(), CompressBlock(x, y, 1, false, false, false)});
            order.push_back('x');
            continue;
        }
        if (c < 'A' || c > 'Z') {
            error = fmt::format("'{}' at row {} column {} is not '.', 'x' or a capital letter", c, i / 6 + 1, x);
            return std::nullopt;
        }
        auto [it, added] = letters.try_emplace(c);
        if (added) order.push_back(c);
        Cells& b = it->second;
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
        ++b.count;
    }
    if (!letters.count('A')) {
        error = "the grid has no lead block 'A'";
        return std::nullopt;
    }
    std::size_t nextFixed = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (order[k] == 'x') {
            board.push_back(fixedCells[nextFixed++].second);
            continue;
        }
        const Cells& b = letters[order[k]];
        int w = b.maxX - b.minX + 1;
        int h = b.maxY - b.minY + 1;
        // Exactly one side is 1 in a line. A single cell has both at 1 and is no square either, so
        // it is refused below.
        bool line = (w == 1) != (h == 1);
        bool square = w == h && w > 1;
        // The letter must fill its bounding box: three cells in an L span 2×2 = 4 and fail, as
        // does a line with a gap. A filled box holds no other letter's cells, so the blocks built
        // from boxes cannot overlap.
        if (b.count != w * h || !(line || square)) {
            error = b.count == 1 ? fmt::format("block '{}' has a single cell, so it has no direction (use 'x' for a fixed cell)", order[k])
                                 : fmt::format("block '{}' is neither a straight line of cells nor a filled square", order[k]);
            return std::nullopt;
        }
        bool horizontal = w > 1;
        bool vertical = h > 1;
        // The lowest x and y place the block, and a square sets both flags. An 'A' on columns 2
        // and 3 of the third row gives x 2, y 4, unit 2, horizontal and lead.
        board.push_back(CompressBlock(b.minX, b.minY, std::max(w, h), horizontal, vertical, order[k] == 'A'));
    }
    std::uint64_t occupancy = 0;
    for (std::size_t i = 1; i < board.size(); ++i) occupancy |= BlockCells(UncompressBlock(board[i]));
    board[0] = static_cast<std::int64_t>(occupancy);
    return board;
}

}  // namespace

std::optional<std::vector<std::int64_t>> ParseBlockBoard(std::string_view text, std::string& error) {
    std::string cells;
    bool numeric = true;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        cells += c;
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == ',' || c == '-')) numeric = false;
    }
    if (cells.empty()) {
        error = "the board is empty";
        return std::nullopt;
    }
    // The original text is passed on, not `cells`: without its whitespace "12 7" would read as
    // 127.
    if (numeric) return ParseNumbers<std::int64_t>(text, error);
    if (cells.size() != 36) {
        error = fmt::format("a grid needs 36 cells, this one has {}", cells.size());
        return std::nullopt;
    }
    return ParseGrid(cells, error);
}

std::optional<std::vector<int>> ParseTiles(std::string_view text, std::string& error) {
    return ParseNumbers<int>(text, error);
}

// The match is exact and case-sensitive, so "Left" gives no direction.
std::optional<OutDirection> ParseOutDirection(std::string_view text) {
    if (text == "left") return OutDirection::Left;
    if (text == "right") return OutDirection::Right;
    if (text == "up") return OutDirection::Up;
    if (text == "down") return OutDirection::Down;
    return std::nullopt;
}

}  // namespace slidekit::solvers
