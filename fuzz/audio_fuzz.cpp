// Sound files of every kind the decoder reads (WAV, AIFF, FLAC, Ogg Vorbis and
// Opus, MP3): decoded to whole frames of float samples, or refused with a
// std::runtime_error naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/audio/AudioDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto clip = slidekit::platform::DecodeAudioClip(std::string(reinterpret_cast<const char*>(data), size), "fuzz.snd");
        if (clip->channels <= 0 || clip->pcm.size() % static_cast<std::size_t>(clip->channels) != 0) std::abort();
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()).find("fuzz.snd") == std::string::npos) std::abort();
    }
    return 0;
}
