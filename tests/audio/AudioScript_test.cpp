// A game that plays music and effects from its scripts, heard through the
// recording of the whole run.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <sstream>

#include "platform/audio/AudioLogFile.h"
#include "platform/audio/WavFileWriter.h"
#include "runtime/GameRunner.h"
#include "support/LogCapture.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"
#include "support/TestSignals.h"

namespace slidekit::audio {
namespace {

constexpr int WAV16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr std::size_t FRAME = 800;  // mix frames per engine frame at 60 fps

class GameSound : public ::testing::Test {
protected:
    void SetUp() override {
        game.Write("game.json", R"({"name": "sound", "identifier": "com.example.sound"})");
        game.Write("streaming/userData.db", "");  // empty seed databases
        game.Write("streaming/levelsData.db", "");
        // Music: a second of 0.25 that loops; a click: 0.05 s of 0.5.
        testing::WriteSound(game / "resources/Sound/bgm.wav", WAV16, 2, 48000, testing::Constant(48000, 2, 0.25f));
        testing::WriteSound(game / "resources/Sound/click.wav", WAV16, 1, 48000, testing::Constant(2400, 1, 0.5f));
    }
    runtime::RunResult Run(const std::string& main, std::uint64_t frames) {
        game.Write("scripts/Main.lua", main);
        runtime::RunOptions options;
        options.gameDir = game.Path().string();
        options.dataDir = (data.Path() / "data").string();
        options.frames = frames;
        options.audioOut = std::make_shared<platform::WavFileWriter>((data.Path() / "out.wav").string());
        options.audioLog = std::make_shared<platform::AudioLogFile>((data.Path() / "audio.jsonl").string());
        return runtime::RunGame(options);
    }
    std::vector<std::string> LogLines() const {
        std::ifstream in(data.Path() / "audio.jsonl");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    testing::LogCapture log;
    testing::TempDir game, data;
};

// The script's n-th update runs in frame 26 + n (start-up ends in frame 26).
const char* MAIN = R"(
Main = {}
local n = 0
local audio
function Main:Init()
    audio = Modules.audioManager
    assert(ChannelType.BG.value == 0 and ChannelType.UI.value == 1 and ChannelType.Effect.value == 2)
    audio:PlayAudio(ChannelType.BG, "bgm")
end
function Main:OnUpdate()
    n = n + 1
    if n == 1 then audio:PlayAudio(3, "click") end
    if n == 10 then
        audio:ChangeExceptBgVolume(0)
        audio:PlayAudio(3, "click")
    end
    if n == 20 then
        audio:ChangeAllVolume(0.5)
        audio:PlayAudio(ChannelType.Effect, "click")
    end
    if n == 30 then audio:PlayAudioNotReplace("click") end
end
)";

TEST_F(GameSound, TheRecordingHoldsMusicAndEffectsAtTheVolumesTheScriptSet) {
    auto result = Run(MAIN, 70);
    ASSERT_EQ(result.exitCode, 0) << result.error << result.traceback;
    auto out = testing::ReadSound(data.Path() / "out.wav");
    ASSERT_EQ(out.channels, 2);
    ASSERT_EQ(out.rate, 48000);
    ASSERT_EQ(out.Frames(), 70 * FRAME);
    auto at = [](int frame) { return static_cast<std::size_t>(frame - 1) * FRAME; };
    const float eps = 1e-3f;
    // Init asks for the music in frame 25; it is loaded and starts in frame 26.
    EXPECT_EQ(out.Peak(0, 0, at(26)), 0.0f);
    EXPECT_NEAR(out.Peak(1, at(26), at(27)), 0.25f, eps);
    // The first click, asked in frame 27, loads and starts in frame 28 and lasts
    // its 2400 samples.
    EXPECT_NEAR(out.Peak(0, at(27), at(28)), 0.25f, eps);
    EXPECT_NEAR(out.samples[2 * at(28)], 0.75f, eps);
    EXPECT_NEAR(out.samples[2 * (at(28) + 2399)], 0.75f, eps);
    EXPECT_NEAR(out.samples[2 * (at(28) + 2400)], 0.25f, eps);
    // Muted effects: the cached click plays in frame 36 and is not heard.
    EXPECT_NEAR(out.Peak(0, at(31), at(46)), 0.25f, eps);
    // Everything at half: music 0.125, the effect 0.25 on top, from frame 46.
    EXPECT_NEAR(out.Peak(0, at(46), at(46) + 2400), 0.375f, eps);
    EXPECT_NEAR(out.Peak(0, at(46) + 2400, at(56)), 0.125f, eps);
    // The one-shot channel 12 starts at the manager's volume, 0.5.
    EXPECT_NEAR(out.Peak(0, at(56), at(56) + 2400), 0.375f, eps);
    EXPECT_NEAR(out.Peak(1, at(56) + 2400, at(71)), 0.125f, eps);
    EXPECT_NEAR(out.samples[2 * at(71) - 1], 0.125f, eps);  // the music still loops at the end

    auto lines = LogLines();
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has(R"({"frame":26,"event":"play","channel":0,"clip":"bgm","volume":1.0})")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has(R"({"frame":28,"event":"play","channel":3,"clip":"click","volume":1.0})"));
    EXPECT_TRUE(has(R"({"frame":30,"event":"stop","channel":3,"clip":"click","volume":1.0,"reason":"ended"})"));
    EXPECT_TRUE(has(R"({"frame":36,"event":"play","channel":3,"clip":"click","volume":0.0})"));
    EXPECT_TRUE(has(R"({"frame":46,"event":"volume","channel":0,"clip":"bgm","volume":0.5})"));
    EXPECT_TRUE(has(R"({"frame":46,"event":"play","channel":2,"clip":"click","volume":0.5})"));
    EXPECT_TRUE(has(R"({"frame":56,"event":"play","channel":12,"clip":"click","volume":0.5})"));
    EXPECT_TRUE(has(R"({"frame":70,"event":"stop","channel":0,"clip":"bgm","volume":0.5,"reason":"removed"})"));
}

// Most game sounds are recorded at 44.1 kHz: sharp clicks from such a file must
// be heard as the same clicks computed at 48 kHz, each play starting on the
// first sample of the frame it was logged in.
TEST_F(GameSound, ASoundRecordedAt44kHzIsHeardAsRecordedFromTheSampleOfItsFrame) {
    const auto clicks = testing::ClickTrain(44100, 0.25);
    testing::WriteSound(game / "resources/Sound/tick.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, clicks);
    auto result = Run(R"(
Main = {}
local n = 0
function Main:Init() end
function Main:OnUpdate()
    n = n + 1
    if n == 1 or n == 30 then Modules.audioManager:PlayAudio(4, "tick") end
    if n == 60 then Modules.audioManager:PlayAudioNotReplace("tick") end
end
)",
                      100);
    ASSERT_EQ(result.exitCode, 0) << result.error << result.traceback;
    auto lines = LogLines();
    std::vector<int> starts;
    for (const auto& line : lines)
        if (line.find(R"("event":"play")") != std::string::npos && line.find(R"("clip":"tick")") != std::string::npos)
            starts.push_back(std::stoi(line.substr(line.find(':') + 1)));
    ASSERT_EQ(starts.size(), 3u) << ::testing::PrintToString(lines);
    auto out = testing::ReadSound(data.Path() / "out.wav");
    ASSERT_EQ(out.Frames(), 100 * FRAME);
    const auto ideal = testing::ClickTrain(48000, 0.25);
    for (std::size_t k = 0; k < starts.size(); ++k) {
        SCOPED_TRACE(starts[k]);
        const std::size_t from = static_cast<std::size_t>(starts[k] - 1) * FRAME;
        EXPECT_EQ(out.Peak(0, from - FRAME, from), 0.0f) << "nothing before its frame";
        // The second play cuts the first short; the third plays over nothing.
        std::vector<float> heard = ideal;
        if (k == 0) heard.resize(static_cast<std::size_t>(starts[1] - starts[0]) * FRAME);
        const double snr = testing::SignalToNoise(out.samples, heard, 2 * from, 2);
        EXPECT_GE(snr, 60.0);
        std::printf("[ figure ] a 44.1 kHz click train as recorded: %.1f dB\n", snr);
    }
}

TEST_F(GameSound, ScriptMisuseIsALuaErrorNamingTheArgument) {
    struct Case {
        const char* call;
        const char* error;
    } cases[] = {
        {R"(Modules.audioManager:PlayAudio("one", "bgm"))", "argument 2 (channel) must be an integer or a ChannelType, got string"},
        {R"(Modules.audioManager:ChangeVolume(1.5, 1))", "argument 2 (channel) must be an integer or a ChannelType, got number"},
        {R"(Modules.audioManager:PlayAudio(1))", "argument 3 (clipName) must be a string"},
        {R"(Modules.audioManager:ChangeAllVolume())", "argument 2 (volume) must be a number"},
        {R"(Modules.audioManager:SetChannelIgnoreTimeScale(1, "yes"))", "argument 3 (ignore) must be a boolean"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        auto result = Run(std::string("Main = {}\nfunction Main:Init()\n    ") + c.call + "\nend\n", 30);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

}  // namespace
}  // namespace slidekit::audio
