#pragma once
// Where the mix goes: a device takes the mixer's output once per frame of the
// engine host it is attached to and plays it (or, headless, only advances it).
// One device is chosen at start-up. A recorder, when given, receives every
// block the device takes (--audio-out).
#include <memory>

namespace slidekit::platform {

class EngineHost;
class WavFileWriter;

class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;
    virtual void AttachTo(EngineHost& host) = 0;
    virtual void Detach() = 0;
    virtual void SetRecorder(std::shared_ptr<WavFileWriter> recorder) = 0;
};

}  // namespace slidekit::platform
