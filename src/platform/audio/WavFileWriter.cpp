#include "platform/audio/WavFileWriter.h"

#include <sndfile.h>

#include "platform/audio/AudioMixer.h"

namespace slidekit::platform {

WavFileWriter::WavFileWriter(const std::string& path) : path(path) {
    SF_INFO info{};
    info.samplerate = AudioMixer::SAMPLE_RATE;
    info.channels = AudioMixer::CHANNELS;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        openError = sf_strerror(nullptr);
        return;
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

WavFileWriter::~WavFileWriter() { Close(); }

void WavFileWriter::Write(const float* interleaved, std::size_t frames) {
    if (!file || frames == 0) return;
    framesWritten += static_cast<std::size_t>(sf_writef_float(file, interleaved, static_cast<sf_count_t>(frames)));
}

void WavFileWriter::Close() {
    if (!file) return;
    sf_close(file);
    file = nullptr;
}

}  // namespace slidekit::platform
