// The channel and clip tables may be read from other threads while the main
// thread adds to them.
#include "audio/AudioManager.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <thread>

#include "platform/audio/AudioMixer.h"
#include "resources/GameResources.h"
#include "support/SoundFiles.h"

namespace slidekit::audio {
namespace {

// The writer only ever adds channels, so each list the reader takes must be sorted and hold at
// most the final count.
TEST(AudioManagerThreads, ChannelsCanBeListedWhileTheMainThreadAddsThem) {
    resources::testing::GameResources game{{{"click", "Assets/Resources/Sound/click.wav"}}};
    testing::WriteSound(game.dir.Path() / "Resources/Sound/click.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000,
                        testing::Constant(100, 1, 0.5f));
    platform::AudioMixer::Instance().Reset();
    AudioManager manager;
    manager.SetResourceManager(&game.manager);
    manager.OnInit();
    std::atomic<bool> done{false};
    // A plain variable is enough here: only the reader thread writes it, and the main thread reads
    // it after join, which orders the two accesses.
    std::size_t largest = 0;
    std::thread reader([&] {
        while (!done.load()) {
            auto ids = manager.ChannelIds();
            largest = std::max(largest, ids.size());
            EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
            (void)manager.FindChannel(static_cast<std::int32_t>(ids.size()));
        }
    });
    // Ids 5 to 199 make 195 channels, so the final 200 counts five that were there before the
    // loop. Ids 50, 100 and 150 also start a clip.
    for (std::int32_t id = 5; id < 200; ++id) {
        manager.SetChannelIgnoreTimeScale(id, id % 2 == 0);
        if (id % 50 == 0) (void)manager.PlayAudio(id, "click");
    }
    game.RunUntil([] { return false; }, 3);
    // Must come before join, or the reader would loop for good.
    done = true;
    reader.join();
    EXPECT_EQ(manager.ChannelIds().size(), 200u);
    EXPECT_LE(largest, 200u);
    platform::AudioMixer::Instance().Reset();
}

}  // namespace
}  // namespace slidekit::audio
