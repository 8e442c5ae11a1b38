// Sliding-block boards in grid or word form: a readable, valid board is also searched
// (with a small board limit, so one input stays fast).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "solvers/AISystem.h"
#include "solvers/BlockBoard.h"
#include "solvers/BoardText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace slidekit::solvers;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto board = ParseBlockBoard(text, error);
    if (!board || !CheckBoard(*board).empty()) return 0;
    auto& ai = AISystem::GetInstance();
    ai.SetLimits({.maxBoards = 2000});
    for (int exit = 1; exit <= 4; ++exit) ai.FindPerfectSteps(*board, exit, AISystem::MAX_GENERATIONS);
    ai.Reset();
    return 0;
}
