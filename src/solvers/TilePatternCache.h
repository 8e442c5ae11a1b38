#pragma once
// The order-4 pattern databases kept in a file between runs, so that a game pays
// for building them once. The file holds a format mark, the key of the tile groups
// the tables belong to, the tables one after another, and a SHA-256 of all that;
// a file of another size, key or digest is not used.
#include <cstdint>
#include <span>
#include <string>

namespace slidekit::solvers {

class TilePatternCache {
public:
    // Fills `tables` (each already of its size) from the file at `path`; false, with
    // the tables' contents unspecified, when the file is missing, cut short, longer,
    // of another key or altered.
    static bool Read(const std::string& path, std::span<const std::uint8_t> key,
                     std::span<const std::span<std::uint8_t>> tables);
    // Replaces the file atomically (readers see the old file or the whole new one).
    // Throws std::system_error or std::runtime_error naming the file when it cannot.
    static void Write(const std::string& path, std::span<const std::uint8_t> key,
                      std::span<const std::span<const std::uint8_t>> tables);
};

}  // namespace slidekit::solvers
