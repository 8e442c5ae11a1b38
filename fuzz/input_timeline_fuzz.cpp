// The --input timeline: entries, or an InputTimelineError naming the line; entries
// never go back in frame order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ui/InputTimeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto timeline = slidekit::platform::ParseInputTimeline(text, "input.txt");
        for (std::size_t i = 1; i < timeline.size(); ++i)
            if (timeline[i].frame < timeline[i - 1].frame) std::abort();
    } catch (const slidekit::platform::InputTimelineError&) {
    }
    return 0;
}
