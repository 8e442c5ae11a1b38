/*
 * Mixes one block of audio per engine frame from an end-of-frame handler, then passes it to the
 * recorder and the sink if they are set. The handler captures this object, so the destructor
 * detaches it.
 */
#include "platform/headless/HeadlessAudioDevice.h"

#include <climits>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/WavFileWriter.h"

namespace slidekit::platform {

HeadlessAudioDevice::HeadlessAudioDevice(AudioMixer& mixer) : mixer(mixer) {}

HeadlessAudioDevice::~HeadlessAudioDevice() { Detach(); }

void HeadlessAudioDevice::AttachTo(EngineHost& value) {
    // Leaves the earlier host first, or its handler would stay registered there.
    Detach();
    host = &value;
    // Last in the frame: the mix holds every play and volume change of the frame.
    handler = host->AddPhaseHandler(FramePhase::EndOfFrame, INT_MAX, "Audio device", [this] { MixFrame(); });
}

void HeadlessAudioDevice::Detach() {
    if (!host) return;
    host->RemovePhaseHandler(handler);
    host = nullptr;
}

void HeadlessAudioDevice::MixFrame() {
    const GameClock& clock = host->Clock();
    const std::int64_t fps = clock.targetFrameRate > 0 ? clock.targetFrameRate : 60;
    // At 144 fps the shares run 333, 333, 334: the remainders 48 and 96 are carried until they
    // fill a sample.
    carried += AudioMixer::SAMPLE_RATE;
    const auto share = static_cast<std::size_t>(carried / fps);
    carried %= fps;
    const std::size_t frames = sizer ? sizer(share) : share;
    // A block grows with zeros: one silent already needs no mixing.
    block.resize(frames * AudioMixer::CHANNELS);
    if (!mixer.Silent()) {
        mixer.Mix(block.data(), frames, clock.timeScale);
        blockSilent = false;
    } else if (!blockSilent) {
        // The first silent frame is still mixed, to clear the last sounding samples from the
        // block.
        mixer.Mix(block.data(), frames, clock.timeScale);
        blockSilent = true;
    }
    framesMixed += frames;
    if (recorder) recorder->Write(block.data(), frames);
    if (sink) sink(block.data(), frames);
}

}  // namespace slidekit::platform
