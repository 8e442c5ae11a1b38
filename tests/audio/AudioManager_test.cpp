/*
 * Checks how the audio manager turns play and volume requests into sources playing on numbered
 * channels. Each test runs a small game whose store holds real sound files: a request returns a
 * task, frames are run until its clip has loaded, and the result is read from the channel, its
 * source and the recorded mixer events. The mixer and the scene are shared by the whole process,
 * so the fixture resets both to keep tests apart. A manager must be given its resource manager
 * before OnInit. Several tests depend on the clips' lengths, because a short one has to end while
 * longer ones still play.
 */
#include "audio/AudioManager.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <functional>

#include "platform/audio/AudioLogFile.h"
#include "platform/audio/AudioMixer.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/scene/SceneManager.h"
#include "resources/GameResources.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"

namespace slidekit::audio {
namespace {

using platform::AudioMixer;
using platform::AudioSource;
using platform::AudioVelocityUpdateMode;

constexpr int WAV16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// A running game with sounds in its store, the audio device and a fresh manager.
class Audio : public ::testing::Test {
protected:
    // Maps the names scripts use to asset paths. The files themselves are written in SetUp. The
    // last two entries are there to fail: one is a text and the other no readable sound.
    resources::testing::GameResources game{{
        {"click", "Assets/Resources/Sound/click.wav"},  // 1/30 s: two frames
        {"long", "Assets/Resources/Sound/long.wav"},    // 1 s
        {"slow", "Assets/Resources/Sound/slow.flac"},   // 10 s: a large file to read
        {"readme", "Assets/Resources/Text/readme.txt"},
        {"broken", "Assets/Resources/Sound/broken.wav"},
    }};
    // Declared after the game, whose resource manager it points to, so it is also destroyed before
    // it.
    std::unique_ptr<AudioManager> manager;
    platform::HeadlessAudioDevice device{AudioMixer::Instance()};
    // Every mixer event as the line the audio log would hold. The list grows through a whole test,
    // also when NewManager starts over.
    std::vector<std::string> events;

    void SetUp() override {
        auto sounds = game.dir.Path() / "Resources" / "Sound";
        testing::WriteSound(sounds / "click.wav", WAV16, 1, 48000, testing::Constant(1600, 1, 0.5f));
        testing::WriteSound(sounds / "long.wav", WAV16, 2, 48000, testing::Constant(48000, 2, 0.5f));
        testing::WriteSound(sounds / "slow.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000,
                            testing::Constant(480000, 2, 0.25f));
        // Begins like a WAV file but holds no sound data, so the failure comes from reading the
        // file and not from finding it.
        game.Write("Sound/broken.wav", "RIFF....WAVEnot a sound");
        game.Write("Text/readme.txt", "not a sound");
        // The mixer outlives each test, so whatever an earlier one left playing is dropped before
        // the recording starts.
        AudioMixer::Instance().Reset();
        AudioMixer::Instance().SetEventSink(
            [this](const platform::AudioEvent& e) { events.push_back(platform::AudioLogFile::Line(e)); });
        device.AttachTo(game.host);
        NewManager();
    }
    void TearDown() override {
        // The manager goes first, while the mixer its sources play through is still as they left
        // it.
        manager.reset();
        AudioMixer::Instance().Reset();
    }
    // The old manager has to be gone before the scene is emptied, and the new one must find it
    // empty, or its channels would join the old host object. Tests with a table call this for each
    // case, so that volumes set by one do not reach the next.
    void NewManager() {
        manager.reset();
        platform::SceneManager::Instance().Reset();
        manager = std::make_unique<AudioManager>();
        manager->SetResourceManager(&game.manager);
        manager->OnInit();
    }
    // The channel must exist. The cast is needed because FindChannel returns a more general type,
    // without the source the tests look at.
    AudioChannel& Channel(std::int32_t id) {
        auto* channel = manager->FindChannel(id);
        EXPECT_NE(channel, nullptr) << "channel " << id;
        return *static_cast<AudioChannel*>(channel);
    }
    // Runs frames until the task has ended; it must succeed.
    void Finish(const core::Task<void>& task) {
        // Loading moves on only while the game runs frames, so waiting for the task without them
        // would never end.
        game.RunUntil([&] { return task.IsCompleted(); });
        EXPECT_TRUE(task.IsSucceeded());
    }
    // Gives an empty name for a channel that has no clip.
    std::string ClipOn(std::int32_t id) {
        auto& clip = Channel(id).Source().Clip();
        return clip ? clip->Name() : "";
    }
};

TEST_F(Audio, InitMakesChannelsZeroToFourOnOneSharedObjectWithZeroLooping) {
    EXPECT_TRUE(manager->InitComplete());
    EXPECT_EQ(manager->ChannelIds(), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(Channel(0).Loop());
    EXPECT_TRUE(Channel(0).Source().Loop());
    for (int id = 1; id < 5; ++id) EXPECT_FALSE(Channel(id).Loop()) << id;
    auto* host = platform::SceneObject::Find(AudioChannel::HOST_OBJECT_NAME);
    ASSERT_NE(host, nullptr);
    // All channels share one host object, with one source for each channel.
    EXPECT_EQ(host->GetComponents<AudioSource>().size(), 5u);
    EXPECT_FLOAT_EQ(manager->Volume(), 1.0f);
    // A channel reads 0 until a volume is set, while the manager itself starts at 1. The volume
    // tests below use this 0 to recognise an untouched channel.
    EXPECT_FLOAT_EQ(Channel(1).Volume(), 0.0f);  // nothing set yet
}

TEST_F(Audio, ChannelsJoinAHostObjectAlreadyInTheSceneWhereverItIs) {
    // Removes the host object that the fixture's own manager made. Otherwise the search by name
    // could find that one.
    platform::SceneManager::Instance().Reset();
    auto parent = platform::SceneObject::Create("Root");
    auto existing = platform::SceneObject::Create(AudioChannel::HOST_OBJECT_NAME);
    existing->SetParent(parent.get());
    AudioManager other;
    other.SetResourceManager(&game.manager);
    other.OnInit();
    // All five sources must sit on the object that was there already, although it is a child and
    // not at the top of the scene.
    EXPECT_EQ(existing->GetComponents<AudioSource>().size(), 5u);
}

TEST_F(Audio, ASourceLostWithItsSceneIsMadeAgainWithTheChannelsSettings) {
    // These settings are made before the host is destroyed and must survive it, so the channel has
    // to keep them itself and not only in its source.
    manager->ChangeVolume(1, 0.5f);
    manager->SetChannelIgnoreTimeScale(1, true);
    Finish(manager->PlayAudio(0, "long"));
    // A scene change destroys every object, the shared host among them.
    platform::SceneObject::DestroyImmediate(platform::SceneObject::Find(AudioChannel::HOST_OBJECT_NAME));
    // Asking a channel that has lost its source must give a plain no.
    EXPECT_FALSE(Channel(0).Playing());
    // Playing is what makes a lost source again, one channel at a time.
    Finish(manager->PlayAudio(1, "long"));
    Finish(manager->PlayAudio(0, "long"));
    EXPECT_TRUE(Channel(1).Playing());
    EXPECT_FLOAT_EQ(Channel(1).Source().Volume(), 0.5f);
    EXPECT_EQ(Channel(1).Source().VelocityUpdateMode(), AudioVelocityUpdateMode::Dynamic);
    EXPECT_TRUE(Channel(0).Source().Loop());
    auto* host = platform::SceneObject::Find(AudioChannel::HOST_OBJECT_NAME);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetComponents<AudioSource>().size(), 2u);  // only the channels used since
}

TEST_F(Audio, IgnoringTheTimeScaleSetsTheModeAndMakesAMissingChannel) {
    // Channel 7 is not among those made at the start. This call makes it, unlike ChangeVolume,
    // which leaves a missing channel missing.
    manager->SetChannelIgnoreTimeScale(7, true);
    ASSERT_NE(manager->FindChannel(7), nullptr);
    EXPECT_EQ(Channel(7).Source().VelocityUpdateMode(), AudioVelocityUpdateMode::Dynamic);
    EXPECT_FALSE(Channel(7).Loop());
    manager->SetChannelIgnoreTimeScale(7, false);
    EXPECT_EQ(Channel(7).Source().VelocityUpdateMode(), AudioVelocityUpdateMode::Fixed);
    // Only the channel that was named is added: 5 and 6 are not filled in.
    EXPECT_EQ(manager->ChannelIds(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 7}));
}

TEST_F(Audio, VolumeCallsSetTheChannelsAndTheManagerVolumeTheyName) {
    struct Case {
        const char* call;
        std::function<void(AudioManager&)> run;
        // A 0 here stands for a channel the call must leave alone.
        std::vector<float> channels;  // 0 to 4 afterwards
        // Each call that finds its channel also sets this volume, except ChangeExceptBgVolume,
        // after which it stays at 1. An unknown channel number changes nothing.
        float manager;
    } cases[] = {
        {"ChangeVolume(1, .5)", [](AudioManager& m) { m.ChangeVolume(1, 0.5f); }, {0, .5f, 0, 0, 0}, .5f},
        {"ChangeVolume(7, .5): no channel 7", [](AudioManager& m) { m.ChangeVolume(7, 0.5f); }, {0, 0, 0, 0, 0}, 1},
        {"ChangeVolume(UI, .5)", [](AudioManager& m) { m.ChangeVolume(ChannelType::UI, 0.5f); }, {0, .5f, 0, 0, 0}, .5f},
        {"ChangeVolume(Effect, .3)", [](AudioManager& m) { m.ChangeVolume(ChannelType::Effect, 0.3f); }, {0, 0, .3f, 0, 0}, .3f},
        {"ChangeBgVolume(.4)", [](AudioManager& m) { m.ChangeBgVolume(0.4f); }, {.4f, 0, 0, 0, 0}, .4f},
        {"ChangeExceptBgVolume(.2)", [](AudioManager& m) { m.ChangeExceptBgVolume(0.2f); }, {0, .2f, .2f, .2f, .2f}, 1},
        {"ChangeAllVolume(.6)", [](AudioManager& m) { m.ChangeAllVolume(0.6f); }, {.6f, .6f, .6f, .6f, .6f}, .6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        NewManager();
        c.run(*manager);
        for (int id = 0; id < 5; ++id) {
            EXPECT_FLOAT_EQ(Channel(id).Volume(), c.channels[static_cast<std::size_t>(id)]) << id;
            // A channel that was never given a volume reads 0 but plays at full volume, so its
            // source is compared only where the call set something.
            if (c.channels[static_cast<std::size_t>(id)] != 0) {
                EXPECT_FLOAT_EQ(Channel(id).Source().Volume(), c.channels[static_cast<std::size_t>(id)]) << id;
            }
        }
        EXPECT_FLOAT_EQ(manager->Volume(), c.manager);
        // No volume call in the table may create the channel it asks for.
        EXPECT_EQ(manager->FindChannel(7), nullptr);
    }
    // A type sets the manager's volume even where its own channel is gone from the count.
    NewManager();
    manager->ChangeBgVolume(0.5f);
    // Channel 9 does not exist, so the 0.5 set just before must stay.
    manager->ChangeVolume(9, 0.1f);
    EXPECT_FLOAT_EQ(manager->Volume(), 0.5f);
}

// A channel's volume of 0 can mean two things: never set, which plays at 1, or set to 0, which is
// silent. The cases below keep the two apart. They also show where a channel made later takes its
// volume from.
TEST_F(Audio, AChannelPlaysAtItsVolumeOnceOneWasSetAndAtFullVolumeBefore) {
    struct Case {
        const char* what;
        std::function<core::Task<void>(AudioManager&)> run;
        std::int32_t channel;
        float volume;
    } cases[] = {
        {"never set", [](AudioManager& m) { return m.PlayAudio(1, "click"); }, 1, 1.0f},
        {"ChangeVolume(1, .5) then play",
         [](AudioManager& m) {
             // The volume is set before anything has played on the channel, so it has to be kept
             // until the clip starts.
             m.ChangeVolume(1, 0.5f);
             return m.PlayAudio(1, "click");
         },
         1, 0.5f},
        {"all muted, then an effect",
         [](AudioManager& m) {
             // The 0 set here must not be taken for the 0 of an untouched channel, or muting would
             // play effects at full volume.
             m.ChangeAllVolume(0);
             return m.PlayAudio(ChannelType::Effect, "click");
         },
         2, 0.0f},
        {"all but music muted, then a click",
         [](AudioManager& m) {
             m.ChangeExceptBgVolume(0);
             return m.PlayAudio(3, "click");
         },
         3, 0.0f},
        {"all but music muted, then the music",
         [](AudioManager& m) {
             // Channel 0 was left out and so counts as never set, which is why the music plays at
             // 1.
             m.ChangeExceptBgVolume(0);
             return m.PlayAudio(ChannelType::BG, "long");
         },
         0, 1.0f},
        {"all muted, then a one-shot on a new channel",
         [](AudioManager& m) {
             // Channel 12 does not exist yet when everything is muted. It comes out silent because
             // this call also sets the manager's volume, which a new one-shot channel takes over.
             m.ChangeAllVolume(0);
             return m.PlayAudioNotReplace("click");
         },
         12, 0.0f},
        {"all but music muted: a new one-shot channel takes the manager's volume",
         [](AudioManager& m) {
             // Here the manager's volume stays at 1, so the channel made afterwards is heard
             // although the existing ones are muted.
             m.ChangeExceptBgVolume(0);
             return m.PlayAudioNotReplace("click");
         },
         12, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewManager();
        Finish(c.run(*manager));
        // Checked right after the play starts, because the click lasts only two frames.
        ASSERT_TRUE(Channel(c.channel).Playing());
        EXPECT_FLOAT_EQ(Channel(c.channel).Source().Volume(), c.volume);
        // The line of the play carries the volume it starts at.
        std::string play = "\"event\":\"play\",\"channel\":" + std::to_string(c.channel);
        // Searches from the newest event back, since lines from earlier cases are still in the
        // list.
        auto line = std::find_if(events.rbegin(), events.rend(), [&](auto& e) { return e.find(play) != std::string::npos; });
        ASSERT_NE(line, events.rend());
        // Knows only the volumes 0, 1 and 0.5, so a new case with another volume needs its text
        // added here.
        EXPECT_NE(line->find("\"volume\":" + std::string(c.volume == 0 ? "0.0" : c.volume == 1 ? "1.0" : "0.5")),
                  std::string::npos)
            << *line;
    }
}

TEST_F(Audio, OneShotsTakeNewChannelsFromTwelveAndReuseTheFirstIdleOneAboveTen) {
    // Overlapping first plays: each load finishes while the others still play.
    auto a = manager->PlayAudioNotReplace("click");
    // All three are requested before any of them plays. As no idle channel above 10 exists, they
    // must end up on 12, 13 and 14 and not share one.
    auto b = manager->PlayAudioNotReplace("long");
    auto c = manager->PlayAudioNotReplace("long");
    Finish(a);
    Finish(b);
    Finish(c);
    EXPECT_EQ(manager->ChannelIds(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 12, 13, 14}));
    EXPECT_EQ(ClipOn(12), "click");
    EXPECT_EQ(ClipOn(14), "long");
    EXPECT_FLOAT_EQ(Channel(13).Volume(), 1.0f);  // the manager's volume
    // The click is over after two frames while the clips of one second go on, which leaves 12 as
    // the only idle channel among the three.
    game.RunUntil([&] { return !Channel(12).Playing(); });
    ASSERT_TRUE(Channel(13).Playing());
    Finish(manager->PlayAudioNotReplace("long"));  // 12 has finished: reused
    EXPECT_EQ(ClipOn(12), "long");
    EXPECT_EQ(manager->ChannelIds().back(), 14);
    // Channel 12 now plays the long clip, and 13 and 14 are still within their second, so a new
    // channel has to be made.
    Finish(manager->PlayAudioNotReplace("click"));  // none idle: one past the highest
    EXPECT_EQ(manager->ChannelIds().back(), 15);
    // A channel a script played on by number takes one-shots too once idle, when above 10.
    Finish(manager->PlayAudio(11, "click"));
    // Channel 9 will be idle as well, but it lies below the limit and must stay free for whoever
    // plays on it by number.
    Finish(manager->PlayAudio(9, "click"));
    game.RunUntil([&] { return !Channel(11).Playing() && !Channel(9).Playing(); });
    Finish(manager->PlayAudioNotReplace("click"));
    // Channel 11 comes before 12 to 15 in the order, so it is taken even if one of those has ended
    // too.
    EXPECT_EQ(ClipOn(11), "click");
    EXPECT_TRUE(Channel(11).Playing());
    EXPECT_FALSE(Channel(9).Playing());
    EXPECT_EQ(manager->ChannelIds().back(), 15);
}

TEST_F(Audio, ANameThatGivesNoClipLogsOneErrorAndPlaysNothing) {
    testing::LogCapture log;
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"nosuch", "no asset named 'nosuch' in the name mapping"},
        {"readme", "no sound at its path"},
        {"broken", "not a readable sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts its own errors, so those of the case before must be gone.
        log->Clear();
        // Finish also requires the task to succeed: a clip that cannot be played is logged, but
        // the caller does not see a failed task.
        Finish(manager->PlayAudio(1, c.name));
        Finish(manager->PlayAudio(1, c.name));  // kept as nothing: no second line
        // The failure is remembered for the name and not for the channel, so a one-shot of the
        // same name adds no second line either.
        Finish(manager->PlayAudioNotReplace(c.name));
        auto errors = log->Messages(platform::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_EQ(errors[0].rfind(std::string("AudioManager: clip '") + c.name + "' plays nothing: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_FALSE(Channel(1).Playing());
        // Covers the one-shot as well, whose channel is not looked up here.
        EXPECT_EQ(AudioMixer::Instance().PlayingCount(), 0u);
    }
    // A good clip on the same channel still plays.
    Finish(manager->PlayAudio(1, "click"));
    // The failed requests before must not leave the channel blocked.
    EXPECT_TRUE(Channel(1).Playing());
}

TEST_F(Audio, OnOneChannelTheLatestRequestWinsOverALoadStillRunning) {
    // Played on another channel only to load the clip, so that the next request for it needs no
    // frame.
    Finish(manager->PlayAudio(3, "click"));  // cached from now on
    // The slow clip is asked first; the cached one plays at once and keeps the channel.
    auto slow = manager->PlayAudio(1, "slow");
    auto click = manager->PlayAudio(1, "click");
    // Checked without running a frame: with a cached clip the task has ended by the time the call
    // returns.
    EXPECT_TRUE(click.IsSucceeded());
    EXPECT_EQ(ClipOn(1), "click");
    Finish(slow);
    // The slow clip has arrived by now but was asked for earlier, so it must not replace the
    // click.
    EXPECT_EQ(ClipOn(1), "click");
    // Looking at the clip alone would miss a slow clip that started and was replaced at once, so
    // the events are searched as well.
    for (auto& e : events) EXPECT_EQ(e.find("\"clip\":\"slow\""), std::string::npos) << e;
    // The superseded load was kept: the slow clip now plays at once.
    EXPECT_TRUE(manager->PlayAudio(2, "slow").IsSucceeded());
    EXPECT_EQ(ClipOn(2), "slow");

    // The other way round the later, loading request wins when it arrives.
    NewManager();
    // Loads the click through the new manager first, so that the next request for it starts at
    // once.
    Finish(manager->PlayAudio(3, "click"));
    auto first = manager->PlayAudio(1, "click");
    auto later = manager->PlayAudio(1, "long");
    // The earlier clip keeps playing while the later one loads, so the channel does not fall
    // silent in between.
    EXPECT_EQ(ClipOn(1), "click");
    Finish(later);
    EXPECT_EQ(ClipOn(1), "long");
    EXPECT_TRUE(Channel(1).Playing());
    // Requests on other channels do not supersede each other.
    auto one = manager->PlayAudio(1, "readme");
    // The request on channel 1 ends without a clip. That must not affect the one on channel 2,
    // which was loading at the same time.
    auto two = manager->PlayAudio(2, "long");
    Finish(one);
    Finish(two);
    EXPECT_EQ(ClipOn(2), "long");
}

}  // namespace
}  // namespace slidekit::audio
