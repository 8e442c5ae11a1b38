#pragma once
#include <cstdint>

namespace slidekit::audio {

// The named channels; where a channel id is expected a type is its number.
enum class ChannelType : std::int32_t { BG = 0, UI = 1, Effect = 2 };

}  // namespace slidekit::audio
