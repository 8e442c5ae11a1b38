#pragma once
// Writes the mix to a 16-bit stereo 48 kHz WAV file (--audio-out). Samples
// beyond -1..1 are clipped. The header is brought up to date after each
// write, so the file is a valid WAV of what was written at any moment it is cut.
#include <cstddef>
#include <string>

struct sf_private_tag;

namespace slidekit::platform {

class WavFileWriter {
public:
    // Check IsOpen(): a path that cannot be written gives a closed writer.
    explicit WavFileWriter(const std::string& path);
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    bool IsOpen() const { return file != nullptr; }
    // Why it could not be opened, or empty.
    const std::string& OpenError() const { return openError; }
    const std::string& Path() const { return path; }

    // `frames` stereo frames, interleaved.
    void Write(const float* interleaved, std::size_t frames);
    std::size_t FramesWritten() const { return framesWritten; }
    void Close();
    // The first failure of a write or of the close (a full disk, a file size
    // limit), or empty: the file is incomplete when there is one.
    const std::string& WriteError() const { return writeError; }

private:
    std::string path;
    std::string openError;
    std::string writeError;
    sf_private_tag* file = nullptr;
    std::size_t framesWritten = 0;
};

}  // namespace slidekit::platform
