#include "platform/audio/WavFileWriter.h"

#include <stdexcept>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/SndFile.h"

namespace slidekit::platform {

WavFileWriter::WavFileWriter(const std::string& path) : path(path) {
    SF_INFO info{};
    info.samplerate = AudioMixer::SAMPLE_RATE;
    info.channels = AudioMixer::CHANNELS;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    try {
        file = SndFile().open(path.c_str(), SFM_WRITE, &info);
    } catch (const std::runtime_error& e) {
        openError = e.what();
        return;
    }
    if (!file) {
        openError = SndFile().strerror(nullptr);
        return;
    }
    SndFile().command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The header's sizes are rewritten after every block: a run that never gets to
    // close the file (killed, its display gone) still leaves a valid WAV of all
    // but the block being written.
    SndFile().command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
}

WavFileWriter::~WavFileWriter() { Close(); }

void WavFileWriter::Write(const float* interleaved, std::size_t frames) {
    if (!file || frames == 0) return;
    const sf_count_t written = SndFile().writef_float(file, interleaved, static_cast<sf_count_t>(frames));
    if (written > 0) framesWritten += static_cast<std::size_t>(written);
    if (written < static_cast<sf_count_t>(frames) && writeError.empty()) {
        writeError = SndFile().strerror(file);
        if (writeError.empty() || writeError == "No Error.")
            writeError = "only " + std::to_string(written) + " of " + std::to_string(frames) + " frames were written";
    }
}

void WavFileWriter::Close() {
    if (!file) return;
    // Closing writes the header's final sizes.
    if (int code = SndFile().close(file); code != 0 && writeError.empty()) writeError = SndFile().error_number(code);
    file = nullptr;
}

}  // namespace slidekit::platform
