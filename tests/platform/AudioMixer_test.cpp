/*
 * Checks that sounds are mixed, timed, logged and recorded correctly, by looking at the returned
 * sample blocks, the event lines and the WAV files read back. Sources are components on a scene
 * object. Once given a clip and played, they sound in a mixer that is one instance shared by the
 * whole program, and each Mix call returns interleaved stereo and moves them on. Because that
 * instance and the scene outlive a test, they are reset around the tests that use them. The device
 * tests let an engine host ask for the samples instead, one block per engine frame.
 */
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "platform/EngineHost.h"
#include "platform/audio/AudioLogFile.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavFileWriter.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/scene/SceneManager.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

// Builds a clip from interleaved values. The sample count is per channel, so six values in three
// channels make 2 samples; channels must not be 0, and values that do not fill a last frame are
// not counted.
std::shared_ptr<AudioClip> MakeClip(int channels, int rate, std::vector<float> pcm, std::string name = "clip") {
    auto clip = std::make_shared<AudioClip>();
    clip->SetName(std::move(name));
    clip->channels = channels;
    clip->frequency = rate;
    // Has to come before pcm is moved on the next line, after which its size can no longer be
    // relied on.
    clip->samples = static_cast<std::int64_t>(pcm.size() / static_cast<std::size_t>(channels));
    clip->pcm = std::move(pcm);
    return clip;
}

// Stereo frames of the mix that are not silent on the left.
std::size_t SoundingFrames(const std::vector<float>& mix) {
    std::size_t n = 0;
    // Each comparison adds 0 or 1. The test against zero is exact, so even a very faint sample
    // counts as sounding.
    for (std::size_t f = 0; f < mix.size() / 2; ++f) n += mix[2 * f] != 0.0f;
    return n;
}

class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Instance().Reset();
        mixer.Reset();
        // Events are kept as formatted log lines, so tests compare the text as well as the order.
        // The sink is set after the reset, so nothing from before reaches the list.
        mixer.SetEventSink([this](const AudioEvent& e) { events.push_back(AudioLogFile::Line(e)); });
        // The returned shared pointer is dropped here, so host is usable only while the object is
        // owned elsewhere.
        host = SceneObject::Create("[Sound]").get();
    }
    void TearDown() override {
        SceneManager::Instance().Reset();
        mixer.Reset();
    }
    // Adds a further source to the shared host on every call, so earlier ones stay beside it. A
    // volume other than the initial 1.0 logs a line even before Play, which matters to tests that
    // count events.
    AudioSource& Source(std::shared_ptr<AudioClip> clip, float volume = 1.0f, bool loop = false) {
        auto* s = host->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        s->SetVolume(volume);
        s->SetLoop(loop);
        return *s;
    }
    AudioMixer& mixer = AudioMixer::Instance();
    SceneObject* host = nullptr;
    std::vector<std::string> events;
};

TEST_F(Mixer, SumsPlayingSourcesAtTheirVolumesAndClipsTheSum) {
    struct Case {
        float a, volumeA, b, volumeB, expected;
    } cases[] = {
        {0.5f, 1.0f, 0.25f, 1.0f, 0.75f},
        {0.5f, 0.5f, 0.0f, 1.0f, 0.25f},
        {0.6f, 1.0f, 0.6f, 1.0f, 1.0f},     // clipped, not wrapped
        {-0.8f, 1.0f, -0.8f, 1.0f, -1.0f},
        {0.8f, 1.0f, -0.3f, 0.0f, 0.8f},    // a muted source adds nothing
        {0.9f, 2.0f, 0.0f, 1.0f, 0.9f},     // volumes above 1 count as 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto& a = Source(MakeClip(1, 48000, std::vector<float>(100, c.a)), c.volumeA);
        auto& b = Source(MakeClip(1, 48000, std::vector<float>(100, c.b)), c.volumeB);
        a.Play();
        b.Play();
        auto mix = mixer.Mix(10, 1.0f);
        for (float s : mix) ASSERT_FLOAT_EQ(s, c.expected);
        // Only 10 of the 100 frames have been mixed, so both sources would go on sounding and add
        // to the next case's sum.
        a.Stop();
        b.Stop();
        EXPECT_EQ(mixer.PlayingCount(), 0u);
    }
}

TEST_F(Mixer, AMonoClipGoesToBothSidesAndAWiderOneGivesItsFirstTwo) {
    Source(MakeClip(1, 48000, {0.5f, 0.5f})).Play();
    auto mono = mixer.Mix(2, 1.0f);
    EXPECT_EQ(mono, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    // The mono clip ended with its two frames, so this mix holds the new clip alone. Of each group
    // of three values the last, 0.3 and 0.6, is dropped.
    Source(MakeClip(3, 48000, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f})).Play();
    auto wide = mixer.Mix(2, 1.0f);
    EXPECT_EQ(wide, (std::vector<float>{0.1f, 0.2f, 0.4f, 0.5f}));
}

TEST_F(Mixer, ClipsAtOtherRatesAreConvertedWhenTheyFirstPlayAndLastAsLong) {
    // A tenth of a second at any rate is 4800 frames of the mix.
    for (int rate : {48000, 44100, 24000, 22050, 8000, 96000}) {
        SCOPED_TRACE(rate);
        auto clip = MakeClip(2, rate, std::vector<float>(static_cast<std::size_t>(rate / 10) * 2, 0.5f));
        auto& s = Source(clip);
        s.Play();
        // Play converts the clip object itself, which the test sees through the pointer it kept.
        // At 22050 Hz, 2205 samples become 2205 * 48000 / 22050 = 4800.
        EXPECT_EQ(clip->frequency, 48000);
        EXPECT_EQ(clip->samples, 4800);
        // Asks for 1200 frames more than the clip has, so the source runs out within the block and
        // the rest must be silent.
        auto mix = mixer.Mix(6000, 1.0f);
        EXPECT_EQ(SoundingFrames(mix), 4800u);
        EXPECT_FALSE(s.IsPlaying());
    }
}

TEST_F(Mixer, OneSourceAtFullVolumeIsMixedBitExact) {
    std::vector<float> pcm(2 * 1000);
    // The factor 0.9 keeps every sample inside -1 to 1, so clipping cannot alter one and the
    // comparison can be exact.
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::sin(0.37f * static_cast<float>(i)) * 0.9f;
    auto& s = Source(MakeClip(2, 48000, pcm));
    s.Play();
    std::vector<float> mixed;
    for (int block = 0; block < 3; ++block) {  // across block edges
        auto part = mixer.Mix(377, 1.0f);
        mixed.insert(mixed.end(), part.begin(), part.end());
    }
    // Three blocks of 377 give 1131 frames, more than the clip's 1000. The surplus 131 frames are
    // cut off before comparing.
    mixed.resize(pcm.size());
    EXPECT_EQ(mixed, pcm);
}

TEST_F(Mixer, ALoopingSourceWrapsAndAOneShotStopsAtItsEnd) {
    auto& looping = Source(MakeClip(1, 48000, std::vector<float>(100, 0.25f), "bgm"), 1.0f, true);
    auto& once = Source(MakeClip(1, 48000, std::vector<float>(100, 0.5f), "click"));
    looping.Play();
    once.Play();
    auto mix = mixer.Mix(250, 1.0f);
    // Frame 99 is the last of both clips: 0.25 + 0.5. From frame 100 only the loop is left, back
    // at its start, and after 250 frames it stands at 250 - 2 * 100 = 50.
    EXPECT_FLOAT_EQ(mix[2 * 99], 0.75f);
    EXPECT_FLOAT_EQ(mix[2 * 100], 0.25f);
    EXPECT_FLOAT_EQ(mix[2 * 249], 0.25f);
    EXPECT_TRUE(looping.IsPlaying());
    EXPECT_DOUBLE_EQ(looping.Position(), 50.0);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_EQ(mixer.PlayingCount(), 1u);
    // The channel is null because no log channel was set. Reaching the end is reported from within
    // Mix, without a call to Stop.
    EXPECT_EQ(events.back(), R"({"frame":0,"event":"stop","channel":null,"clip":"click","volume":1.0,"reason":"ended"})");
}

TEST_F(Mixer, AtTimeScaleZeroOnlySourcesThatIgnoreItPlayOn) {
    struct Case {
        AudioVelocityUpdateMode mode;
        float timeScale;
        bool advances;
    } cases[] = {
        {AudioVelocityUpdateMode::Auto, 0.0f, false},
        {AudioVelocityUpdateMode::Fixed, 0.0f, false},
        {AudioVelocityUpdateMode::Dynamic, 0.0f, true},
        {AudioVelocityUpdateMode::Fixed, 0.5f, true},  // other scales change neither speed nor pitch
        {AudioVelocityUpdateMode::Auto, 2.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.timeScale);
        auto& s = Source(MakeClip(1, 48000, std::vector<float>(1000, 0.5f)));
        s.SetVelocityUpdateMode(c.mode);
        s.Play();
        auto mix = mixer.Mix(100, c.timeScale);
        // A held source gives silence, not a repeated sample, and its position must not move.
        EXPECT_EQ(SoundingFrames(mix), c.advances ? 100u : 0u);
        EXPECT_DOUBLE_EQ(s.Position(), c.advances ? 100.0 : 0.0);
        EXPECT_TRUE(s.IsPlaying());  // a held source still counts as playing
        // Back at scale 1 it goes on from where it was.
        mixer.Mix(100, 1.0f);
        EXPECT_DOUBLE_EQ(s.Position(), c.advances ? 200.0 : 100.0);
        s.Stop();
    }
}

TEST_F(Mixer, PlaysStopsAndVolumeChangesAreReportedWithTheirFrame) {
    EngineHost engine;
    engine.Start();
    engine.RunFrame();
    auto& s = Source(MakeClip(1, 48000, std::vector<float>(10, 0.5f), "a"), 1.0f);
    s.SetLogChannel(3);
    s.Play();
    s.SetVolume(0.3f);  // written as the shortest decimal of the float
    s.SetVolume(0.5f);
    s.SetVolume(0.5f);  // no change, no line
    engine.RunFrame();
    // Changing the clip of a playing source stops it first. The stop line still names the old
    // clip, and the new one stays silent until Play.
    s.SetClip(MakeClip(1, 48000, std::vector<float>(10, 0.5f), "b"));
    s.Play();
    s.Stop();
    s.Stop();  // not playing: nothing to report
    s.Play();
    // Destroying a playing source must take it out of the mixer too, logged as removed. The
    // reference s is dangling from here on; the checks below ask only the mixer.
    SceneObject::DestroyImmediate(&s);
    EXPECT_EQ(events, (std::vector<std::string>{
                          R"({"frame":1,"event":"play","channel":3,"clip":"a","volume":1.0})",
                          R"({"frame":1,"event":"volume","channel":3,"clip":"a","volume":0.3})",
                          R"({"frame":1,"event":"volume","channel":3,"clip":"a","volume":0.5})",
                          R"({"frame":2,"event":"stop","channel":3,"clip":"a","volume":0.5,"reason":"replaced"})",
                          R"({"frame":2,"event":"play","channel":3,"clip":"b","volume":0.5})",
                          R"({"frame":2,"event":"stop","channel":3,"clip":"b","volume":0.5,"reason":"stopped"})",
                          R"({"frame":2,"event":"play","channel":3,"clip":"b","volume":0.5})",
                          R"({"frame":2,"event":"stop","channel":3,"clip":"b","volume":0.5,"reason":"removed"})",
                      }));
    EXPECT_EQ(mixer.PlayingCount(), 0u);
    EXPECT_EQ(SoundingFrames(mixer.Mix(10, 1.0f)), 0u);
}

TEST_F(Mixer, ASourceWithoutAClipDoesNotPlayAndACopyDoesNotPlayEither) {
    auto& none = Source(nullptr);
    none.Play();
    EXPECT_FALSE(none.IsPlaying());
    auto& s = Source(MakeClip(1, 48000, std::vector<float>(10, 0.5f)), 0.25f, true);
    s.Play();
    // The copy takes over volume and loop and shares the same clip object, but not the playing
    // state. It logs nothing, as the event count below shows.
    auto copy = std::static_pointer_cast<AudioSource>(s.Clone());
    EXPECT_FALSE(copy->IsPlaying());
    EXPECT_FLOAT_EQ(copy->Volume(), 0.25f);
    EXPECT_TRUE(copy->Loop());
    EXPECT_EQ(copy->Clip(), s.Clip());
    EXPECT_EQ(events.size(), 2u);  // the volume and the play of s
}

// At 7 frames a second a block is 48000 / 7 = 6857.14 samples. Seven blocks of 6857 make 47999,
// and the carried fractions add the missing one to the seventh.
TEST(HeadlessAudioDevice, EachFrameAdvancesTheMixByOneFramesSamples) {
    struct Case {
        int fps;
        int frames;
        std::vector<std::size_t> perFrame;  // the first frames' blocks
        std::uint64_t total;
    } cases[] = {
        {60, 60, {800, 800, 800}, 48000},
        {7, 7, {6857, 6857, 6857, 6857, 6857, 6857, 6858}, 48000},  // a remainder is carried, never lost
        {1000, 3, {48, 48, 48}, 144},
        {44, 44, {1090, 1091}, 48000},
    };
    AudioMixer::Instance().Reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        testing::TempDir dir;
        EngineHost host;
        host.SetTargetFrameRate(c.fps);
        host.Start();
        auto recorder = std::make_shared<WavFileWriter>((dir.Path() / "out.wav").string());
        ASSERT_TRUE(recorder->IsOpen());
        HeadlessAudioDevice device(AudioMixer::Instance());
        device.SetRecorder(recorder);
        device.AttachTo(host);
        std::vector<std::size_t> blocks;
        for (int i = 0; i < c.frames; ++i) {
            auto before = device.FramesMixed();
            host.RunFrame();
            blocks.push_back(static_cast<std::size_t>(device.FramesMixed() - before));
        }
        // Only the leading blocks are compared, so a case must run at least as many frames as it
        // lists. The total covers the others: at 44 a second, 1090.9 gives 1090, then 1091.
        EXPECT_EQ(std::vector<std::size_t>(blocks.begin(), blocks.begin() + static_cast<long>(c.perFrame.size())), c.perFrame);
        EXPECT_EQ(device.FramesMixed(), c.total);
        device.Detach();
        host.RunFrame();  // detached: no more samples
        EXPECT_EQ(device.FramesMixed(), c.total);
        // Writing must be finished before the file is read back by its path. Its length also shows
        // that the frame run after detaching recorded nothing.
        recorder->Close();
        auto file = testing::ReadSound(dir.Path() / "out.wav");
        EXPECT_EQ(file.channels, 2);
        EXPECT_EQ(file.rate, 48000);
        EXPECT_EQ(file.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(file.Frames(), c.total);
    }
}

TEST(HeadlessAudioDevice, TheRecordingHoldsWhatPlayedFromTheFrameItStarted) {
    SceneManager::Instance().Reset();
    AudioMixer::Instance().Reset();
    testing::TempDir dir;
    EngineHost host;
    host.Start();
    auto recorder = std::make_shared<WavFileWriter>((dir.Path() / "out.wav").string());
    HeadlessAudioDevice device(AudioMixer::Instance());
    device.SetRecorder(recorder);
    device.AttachTo(host);
    auto* source = SceneObject::Create("[Sound]")->AddComponent<AudioSource>();
    source->SetClip(MakeClip(2, 48000, testing::Constant(1000, 2, 0.5f)));
    host.RunFrame();  // silent
    source->Play();
    // Four engine frames of 800 samples make 3200. The clip starts with the second, at 800, and
    // its 1000 samples end at 1799, partway through the third.
    for (int i = 0; i < 3; ++i) host.RunFrame();
    recorder->Close();
    auto file = testing::ReadSound(dir.Path() / "out.wav");
    ASSERT_EQ(file.Frames(), 3200u);
    EXPECT_EQ(file.Peak(0, 0, 800), 0.0f);
    // The file holds 16-bit samples, whose step is about 0.00003, so 0.5 is compared with a small
    // tolerance.
    EXPECT_NEAR(file.Peak(0, 800, 1800), 0.5f, 1e-4);
    EXPECT_NEAR(file.Peak(1, 800, 1800), 0.5f, 1e-4);
    EXPECT_NEAR(file.samples[2 * 800], 0.5f, 1e-4);   // the first sample of the clip
    EXPECT_NEAR(file.samples[2 * 1799], 0.5f, 1e-4);  // its last
    EXPECT_EQ(file.Peak(0, 1800, 3200), 0.0f);
    SceneManager::Instance().Reset();
}

TEST(WavFileWriter, APathThatCannotBeWrittenGivesAClosedWriterWithTheReason) {
    testing::TempDir dir;
    // The folder "missing" is never created, so opening the file fails. The constructor does not
    // throw; the failure shows through IsOpen and OpenError.
    WavFileWriter writer((dir.Path() / "missing" / "out.wav").string());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.OpenError().empty());
    float block[4] = {};
    writer.Write(block, 2);  // harmless
    EXPECT_EQ(writer.FramesWritten(), 0u);
}

}  // namespace
}  // namespace slidekit::platform
