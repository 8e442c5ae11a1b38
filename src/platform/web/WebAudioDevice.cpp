/*
 * Carries mixed sound from the game's frames to the page's audio callback. Each push and pull is
 * stamped with the same clock, in seconds, and the queue between them absorbs their different
 * pace. The browser side lives in Module and reaches C++ only through the exported pull function,
 * which looks up the current device. So the page's audio graph can outlast a device and serve the
 * next one.
 */
#include "platform/web/WebAudioDevice.h"

#include <vector>

#include <emscripten/emscripten.h>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/PlaybackQueue.h"
#include "platform/headless/HeadlessAudioDevice.h"

namespace slidekit::platform::web {

namespace {

constexpr int CHUNK_FRAMES = 1024;       // what the page's audio node takes at once
constexpr double QUEUE_SECONDS = 0.25;   // the most sound waiting to be played

WebAudioDevice* current = nullptr;

double Now() { return emscripten_get_now() / 1000.0; }

// The context is made (or resumed) by the first tap or key anywhere in the
// page; its node pulls CHUNK_FRAMES stereo frames at a time from the queue.
EM_JS(void, ListenForAudioStart, (int sampleRate, int chunkFrames), {
    Module.slidekitAudioState = function() { return Module.slidekitAudio ? Module.slidekitAudio.state : 'none'; };
    function start() {
        // Later gestures reuse the one context and only resume it if the browser has suspended it.
        if (Module.slidekitAudio) {
            if (Module.slidekitAudio.state != 'running') Module.slidekitAudio.resume();
            return;
        }
        var AudioContextKind = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextKind) return;
        var context = new AudioContextKind({sampleRate: sampleRate});
        var node = context.createScriptProcessor(chunkFrames, 0, 2);
        // Holds one interleaved stereo chunk of 4-byte floats: 1024 * 2 * 4 = 8192 bytes. It is
        // reused by every callback.
        var buffer = Module._malloc(chunkFrames * 2 * 4);
        node.onaudioprocess = function(e) {
            var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
            var frames = left.length;
            Module._slidekit_web_audio_pull(buffer, frames);
            // The view is made anew after each pull, because growing the WebAssembly memory
            // replaces HEAPU8.buffer and would leave a kept view detached.
            var samples = new Float32Array(HEAPU8.buffer, buffer, frames * 2);
            for (var i = 0; i < frames; ++i) {
                left[i] = samples[2 * i];
                right[i] = samples[2 * i + 1];
            }
        };
        node.connect(context.destination);
        Module.slidekitAudio = context;
        context.resume();
    }
    ['pointerdown', 'touchstart', 'keydown'].forEach(function(kind) { window.addEventListener(kind, start, true); });
});

}  // namespace

struct WebAudioDevice::Impl {
    explicit Impl(AudioMixer& mixer) : frames(mixer), queue(static_cast<std::size_t>(QUEUE_SECONDS * AudioMixer::SAMPLE_RATE), CHUNK_FRAMES) {}
    HeadlessAudioDevice frames;  // the per-frame mixing, shared with the headless path
    PlaybackQueue queue;
};

WebAudioDevice::WebAudioDevice(AudioMixer& mixer) : impl(std::make_unique<Impl>(mixer)) {
    current = this;
    PlaybackQueue* queue = &impl->queue;
    // The callbacks hold a plain pointer to the queue, which stays valid because Impl is on the
    // heap and does not move.
    impl->frames.SetBlockSizer([queue](std::size_t share) { return queue->BlockFrames(share); });
    impl->frames.SetBlockSink([queue](const float* samples, std::size_t n) { queue->Push(samples, n, Now()); });
    ListenForAudioStart(AudioMixer::SAMPLE_RATE, CHUNK_FRAMES);
}

WebAudioDevice::~WebAudioDevice() {
    Detach();
    // A newer device may have taken over already; clearing its pointer would silence it.
    if (current == this) current = nullptr;
}

void WebAudioDevice::AttachTo(EngineHost& host) {
    impl->frames.AttachTo(host);
    impl->queue.Restart();
}

void WebAudioDevice::Detach() { impl->frames.Detach(); }

void WebAudioDevice::SetRecorder(std::shared_ptr<WavFileWriter> recorder) { impl->frames.SetRecorder(std::move(recorder)); }

void WebAudioDevice::Pull(float* out, int frames) {
    impl->queue.Pull(out, static_cast<std::size_t>(frames), Now());
}

}  // namespace slidekit::platform::web

extern "C" EMSCRIPTEN_KEEPALIVE void slidekit_web_audio_pull(float* out, int frames) {
    // Without a device the chunk must be zeroed, or the page would play the previous samples
    // again.
    if (slidekit::platform::web::current) slidekit::platform::web::current->Pull(out, frames);
    else
        for (int i = 0; i < 2 * frames; ++i) out[i] = 0.0f;
}
