#pragma once
// Bounds on content that comes from outside the game (a server, the update
// folder), so a hostile or broken source cannot fill the memory or hang a load.
// Process-wide; the runner sets them from the game's build settings ("limits").
// Main thread.
#include <cstdint>

namespace slidekit::platform {

struct ContentLimits {
    static constexpr std::uint64_t MiB = 1024 * 1024;

    std::uint64_t webAssetBytes = 64 * MiB;  // the body of one asset loaded from a URL
    long webAssetStallSeconds = 30;          // silence after which such a load fails
    std::uint64_t bundleEntryBytes = 256 * MiB;  // one bundle entry, inflated
    std::uint64_t bundleBytes = 1024 * MiB;      // all entries of one bundle, inflated
    // Inflated ÷ compressed size past which an entry is refused as a zip bomb;
    // looked at only for entries above RATIO_FLOOR_BYTES, as small ones say little.
    std::uint64_t bundleRatio = 250;
    static constexpr std::uint64_t RATIO_FLOOR_BYTES = MiB;

    static ContentLimits& Current();
};

}  // namespace slidekit::platform
