// The sound device between the frames and SDL's audio thread: a frame never
// waits for it, a full queue drops what does not fit, and a starved device
// plays silence; both are counted and told in the log when it closes. Runs on
// SDL's disk driver, which plays in real time into a file.
#include "platform/sdl/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/EngineHost.h"
#include "platform/audio/AudioMixer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

class SoundDevice : public ::testing::Test {
protected:
    SoundDevice() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (tmp / "device.raw").c_str(), 1);
        AudioMixer::Instance().Reset();
    }
    ~SoundDevice() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    // The device, or a skip naming SDL's reason.
    bool Open() {
        try {
            device.emplace(AudioMixer::Instance());
            return true;
        } catch (const std::runtime_error& e) {
            reason = e.what();
            return false;
        }
    }
    testing::TempDir tmp;
    testing::LogCapture log;
    EngineHost host;  // simulated frames: as fast as the machine goes
    std::optional<SdlAudioDevice> device;
    std::string reason;
};

TEST_F(SoundDevice, FramesFasterThanRealTimeDropBlocksInsteadOfWaiting) {
    if (!Open()) GTEST_SKIP() << "SDL's disk audio driver does not open: " << reason;
    device->AttachTo(host);
    // Ten seconds of sound at once: the quarter-second queue cannot take it.
    for (int i = 0; i < 600; ++i) host.RunFrame();
    const auto counts = device->Counted();
    EXPECT_GT(counts.droppedFrames, 5u * 48000u) << "most of the ten seconds found the queue full";
    EXPECT_LE(counts.droppedFrames, 600u * 800u);
    device.reset();
    bool told = false;
    for (const auto& r : log->Records())
        told = told || r.message.find("frames dropped on a full queue") != std::string::npos;
    EXPECT_TRUE(told) << "the close says what was dropped";
}

TEST_F(SoundDevice, AStarvedDevicePlaysSilenceAndCountsIt) {
    if (!Open()) GTEST_SKIP() << "SDL's disk audio driver does not open: " << reason;
    device->AttachTo(host);
    for (int i = 0; i < 6; ++i) host.RunFrame();  // 100 ms: enough to start playing
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // no frames: nothing to play
    const auto counts = device->Counted();
    EXPECT_GE(counts.underruns, 1u);
    EXPECT_GT(counts.silentFrames, 0u);
    EXPECT_EQ(counts.droppedFrames, 0u);
}

TEST_F(SoundDevice, AQuietRunSaysNothingWhenTheDeviceCloses) {
    if (!Open()) GTEST_SKIP() << "SDL's disk audio driver does not open: " << reason;
    device.reset();  // never fed, never started: neither starved nor full
    for (const auto& r : log->Records()) EXPECT_EQ(r.message.find("sound:"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace slidekit::platform
