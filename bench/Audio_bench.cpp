#include <benchmark/benchmark.h>

#include <random>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"

namespace {

using namespace slidekit::platform;

// One second of the mix (48000 frames, in 60 blocks of 800 as the headless
// device takes them) with 32 looping sources of random noise at mixed rates,
// mono and stereo. Goal: at most 10 ms, 1% of a core in real time.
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

}  // namespace
