#pragma once
// Text forms of puzzles for tools: a sliding-block board as a 6×6 grid of
// letters or as its list of words, a number-tile layout as a list of tiles.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solvers/BlockBoard.h"

namespace slidekit::solvers {

// A grid is 36 characters row by row from the top (whitespace ignored): '.' empty,
// 'A' the lead block, other capitals blocks (a line of cells or a square), 'x' a
// fixed cell. Blocks are numbered in the order their first cell is read. Anything
// else is read as the board words in decimal, the occupancy word first, separated
// by commas or spaces. On failure the result is empty and `error` says why.
std::optional<std::vector<std::int64_t>> ParseBlockBoard(std::string_view text, std::string& error);

// Whole numbers separated by commas or spaces.
std::optional<std::vector<int>> ParseTiles(std::string_view text, std::string& error);

// "right", "left", "up" or "down".
std::optional<OutDirection> ParseOutDirection(std::string_view text);

}  // namespace slidekit::solvers
