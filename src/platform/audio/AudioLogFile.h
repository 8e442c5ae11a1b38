#pragma once
// The audio event log (--audio-log): one JSON object per line for every play,
// stop and volume change of a source, flushed line by line:
//   {"frame":31,"event":"play","channel":0,"clip":"bgm","volume":1.0}
//   {"frame":90,"event":"stop","channel":2,"clip":"click","volume":0.5,"reason":"ended"}
// "channel" is the source's log channel, null for a source that has none.
#include <cstdio>
#include <string>

#include "platform/audio/AudioMixer.h"

namespace slidekit::platform {

class AudioLogFile {
public:
    // Check IsOpen(): a path that cannot be written gives a closed log.
    explicit AudioLogFile(const std::string& path);
    ~AudioLogFile();
    AudioLogFile(const AudioLogFile&) = delete;
    AudioLogFile& operator=(const AudioLogFile&) = delete;

    bool IsOpen() const { return file != nullptr; }
    void Write(const AudioEvent& event);
    void Close();
    // The first failure of a write or of the close, or empty: the log is incomplete when there is one.
    const std::string& WriteError() const { return writeError; }

    // The line written for an event, without its newline.
    static std::string Line(const AudioEvent& event);

private:
    std::FILE* file = nullptr;
    std::string writeError;
};

}  // namespace slidekit::platform
