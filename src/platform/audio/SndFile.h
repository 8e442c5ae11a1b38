#pragma once
// libsndfile's functions, from the library opened when the first sound is
// decoded or recorded, so a run without one never maps it with its FLAC,
// Vorbis, Opus and MP3 codecs. Each has the type its header declares.
#include <sndfile.h>

namespace slidekit::platform {

struct SndFileFunctions {
    decltype(&sf_open) open = nullptr;
    decltype(&sf_open_virtual) open_virtual = nullptr;
    decltype(&sf_readf_float) readf_float = nullptr;
    decltype(&sf_writef_float) writef_float = nullptr;
    decltype(&sf_command) command = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_error) error = nullptr;
    decltype(&sf_strerror) strerror = nullptr;
    decltype(&sf_error_number) error_number = nullptr;
};

// Throws std::runtime_error naming the library file when it cannot be
// opened; the next call tries again.
const SndFileFunctions& SndFile();

}  // namespace slidekit::platform
