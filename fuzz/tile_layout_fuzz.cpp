// Number-tile layouts: a readable permutation is checked for a solution, and small
// orders are solved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "solvers/BoardText.h"
#include "solvers/NumberBlockAISystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace slidekit::solvers;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto tiles = ParseTiles(text, error);
    if (!tiles) return 0;
    int order = 0;
    if (!NumberBlockAISystem::CheckTiles(*tiles, order).empty()) return 0;
    NumberBlockAISystem::HasSolution(*tiles);
    if (order <= 3) NumberBlockAISystem::Instance().FindPerfectSteps(*tiles, NumberBlockAISystem::MAX_GENERATIONS);
    return 0;
}
