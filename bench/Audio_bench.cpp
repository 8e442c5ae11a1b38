#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "platform/EngineHost.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/sdl/SdlAudioDevice.h"

namespace {

using namespace slidekit::platform;

// One second of the mix (48000 frames, in 60 blocks of 800 as the headless
// device takes them) with 32 looping sources of random noise from clips at
// mixed rates (converted when they start, before the timing), mono and
// stereo. Goal: at most 10 ms, 1% of a core in real time.
void BM_MixThirtyTwoSourcesForOneSecond(benchmark::State& state) {
    SceneManager::Instance().Reset();
    AudioMixer::Instance().Reset();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-0.1f, 0.1f);
    const int rates[] = {22050, 44100, 48000, 32000};
    auto* host = SceneObject::Create("[Sound]").get();
    for (int i = 0; i < 32; ++i) {
        auto clip = std::make_shared<AudioClip>();
        clip->channels = 1 + i % 2;
        clip->frequency = rates[i % 4];
        clip->samples = clip->frequency / 3 + i;
        clip->pcm.resize(static_cast<std::size_t>(clip->samples * clip->channels));
        for (auto& s : clip->pcm) s = sample(random);
        auto* source = host->AddComponent<AudioSource>();
        source->SetClip(clip);
        source->SetLoop(true);
        source->SetVolume(0.5f + 0.01f * static_cast<float>(i));
        source->Play();
    }
    std::vector<float> block(800 * AudioMixer::CHANNELS);
    for (auto _ : state) {
        for (int b = 0; b < 60; ++b) AudioMixer::Instance().Mix(block.data(), 800, 1.0f);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * 48000 * 32);
    SceneManager::Instance().Reset();
    AudioMixer::Instance().Reset();
}
BENCHMARK(BM_MixThirtyTwoSourcesForOneSecond)->Unit(benchmark::kMillisecond);

// A 16-bit stereo WAV file of `seconds` of random noise at `rate`, in memory.
std::string NoiseWav(int rate, int seconds) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> sample(-8000, 8000);
    const std::uint32_t frames = static_cast<std::uint32_t>(rate * seconds), data = frames * 4;
    std::string s = "RIFF";
    auto le = [&s](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    le(36 + data, 4);
    s += "WAVEfmt ";
    le(16, 4), le(1, 2), le(2, 2), le(static_cast<std::uint32_t>(rate), 4), le(static_cast<std::uint32_t>(rate) * 4, 4);
    le(4, 2), le(16, 2);
    s += "data";
    le(data, 4);
    for (std::uint32_t i = 0; i < 2 * frames; ++i) le(static_cast<std::uint16_t>(sample(random)), 2);
    return s;
}

// Loading a sound: decoding ten seconds of a 16-bit stereo file and, for a
// file at 44.1 kHz, converting it to the mixer's 48 kHz. Reported per second
// of sound. Goal: under 5 ms per second at 44.1 kHz, so a three-minute track
// loads in under a second.
void BM_DecodeAndConvertOneSecondOfSound(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const std::string wav = NoiseWav(rate, 10);
    for (auto _ : state) {
        auto clip = DecodeAudioClip(wav, "noise");
        benchmark::DoNotOptimize(clip->pcm.data());
    }
    state.counters["per_second_of_sound"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeAndConvertOneSecondOfSound)->Arg(44100)->Arg(48000)->Arg(22050)->Unit(benchmark::kMillisecond);

// The window's sound in real time: frames paced by the wall clock at 60 fps
// (range: the frame clock's error in tenths of a percent, + fast), a looping
// sound mixed every frame, SDL's disk driver playing the stream into a file
// in real time. Counters: from a frame's block being queued to its first
// sample leaving the device's buffer, on average and at worst after the first
// two seconds, with underruns and dropped frames over the whole run, and how
// late the machine woke the frame loop (more than 10 ms late: frames_10ms_late). Runs
// SLIDEKIT_SOUND_SECONDS (default 20; 600 for a ten-minute session). Goal:
// at worst 30 ms, no underruns, nothing dropped.
void BM_WindowSoundLatency(benchmark::State& state) {
    const double clockError = static_cast<double>(state.range(0)) / 1000;
    const char* env = std::getenv("SLIDEKIT_SOUND_SECONDS");
    const double seconds = env ? std::atof(env) : 20.0;
    const std::string file = "/tmp/slidekit-latency-bench-" + std::to_string(state.range(0)) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    SceneManager::Instance().Reset();
    AudioMixer::Instance().Reset();
    for (auto _ : state) {
        auto clip = std::make_shared<AudioClip>();
        clip->channels = 2;
        clip->frequency = 44100;
        clip->samples = 44100;
        clip->pcm.resize(2 * 44100);
        std::mt19937 random(9);
        std::uniform_real_distribution<float> sample(-0.1f, 0.1f);
        for (auto& v : clip->pcm) v = sample(random);
        auto* source = SceneObject::Create("[Sound]")->AddComponent<AudioSource>();
        source->SetClip(clip);
        source->SetLoop(true);
        source->Play();
        // The disk driver sleeps whole milliseconds between chunks: with 240
        // frames, 5 ms exactly, its clock keeps near real time (with 256 it
        // would run 4% fast, far more than a sound card is off).
        SdlAudioDevice device(AudioMixer::Instance(), 0.25, 240);
        EngineHost host;
        host.Start();
        device.AttachTo(host);
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration<double>(1.0 / 60 / (1 + clockError));
        const auto start = Clock::now();
        auto due = start;
        bool steady = false;
        double worstLate = 0;
        int lateFrames = 0;
        while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
            std::this_thread::sleep_until(due);
            // A frame that starts later than the queue's slack is the machine's
            // doing (a busy scheduler), not the sound's.
            const double late = std::chrono::duration<double>(Clock::now() - due).count();
            worstLate = std::max(worstLate, late);
            lateFrames += late > 0.010;
            host.RunFrame();
            due += std::chrono::duration_cast<Clock::duration>(period);
            if (!steady && Clock::now() - start > std::chrono::seconds(2)) {
                device.ForgetLatency();
                steady = true;
            }
        }
        device.Detach();
        const auto counts = device.Counted();
        state.counters["latency_ms"] = 1000 * counts.latencySum / static_cast<double>(std::max<std::uint64_t>(counts.latencyBlocks, 1));
        state.counters["worst_latency_ms"] = 1000 * counts.worstLatency;
        state.counters["underruns"] = static_cast<double>(counts.underruns);
        state.counters["dropped_frames"] = static_cast<double>(counts.droppedFrames);
        state.counters["frames_10ms_late"] = lateFrames;
        state.counters["worst_frame_late_ms"] = 1000 * worstLate;
    }
    std::remove(file.c_str());
    SceneManager::Instance().Reset();
    AudioMixer::Instance().Reset();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}
BENCHMARK(BM_WindowSoundLatency)->Arg(0)->Arg(5)->Arg(-5)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
