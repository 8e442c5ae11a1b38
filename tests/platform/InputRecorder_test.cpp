// Recording input as a timeline: whatever a window delivers must read back as
// the same entries, so a recorded session replays exactly.
#include "platform/ui/InputTimeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

using Kind = EventSystem::InputKind;

void ExpectSame(const TimedInput& got, const TimedInput& want, const std::string& line) {
    EXPECT_EQ(got.frame, want.frame) << line;
    EXPECT_EQ(got.input.kind, want.input.kind) << line;
    EXPECT_EQ(got.input.pointerId, want.input.pointerId) << line;
    if (want.input.kind == Kind::Text || want.input.kind == Kind::Key) {
        EXPECT_EQ(got.input.text, want.input.text) << line;
    } else {
        // Exactly the same floats, not merely close: the replay must hit the same pixel.
        EXPECT_EQ(got.input.position.x, want.input.position.x) << line;
        EXPECT_EQ(got.input.position.y, want.input.position.y) << line;
    }
}

TEST(InputRecorder, EveryEntryReadsBackAsItWasWritten) {
    const std::vector<TimedInput> entries = {
        {1, {Kind::Down, 0, {540, 300}, {}}},
        {1, {Kind::Move, 0, {1.0f / 3.0f, 1919.75f}, {}}},   // a window at scale 0.4 gives fractions
        {7, {Kind::Up, 2, {-0.0001f, 123456.5f}, {}}},         // another finger, off the screen
        {8, {Kind::Text, 0, {}, "Zoë 开始"}},
        {8, {Kind::Text, 0, {}, "  two leading spaces"}},
        {8, {Kind::Text, 0, {}, "# not a comment"}},
        {9, {Kind::Key, 0, {}, "Backspace"}},
        {9, {Kind::Key, 0, {}, "Q"}},
    };
    std::string text;
    for (const auto& e : entries) text += InputTimelineLine(e) + "\n";
    auto back = ParseInputTimeline(text, "recorded");
    ASSERT_EQ(back.size(), entries.size()) << text;
    for (size_t i = 0; i < entries.size(); ++i) ExpectSame(back[i], entries[i], InputTimelineLine(entries[i]));
}

TEST(InputRecorder, TheFileIsATimelineAndLineBreaksInTextAreLeftOut) {
    testing::TempDir tmp;
    const auto path = (tmp / "session.txt").string();
    {
        InputRecorder recorder(path);
        ASSERT_TRUE(recorder.IsOpen());
        recorder.Write({30, {Kind::Down, 0, {10, 20}, {}}});
        recorder.Write({31, {Kind::Text, 0, {}, "\r\n"}});   // nothing a line can carry
        recorder.Write({32, {Kind::Text, 0, {}, "a\nb"}});
        recorder.Write({34, {Kind::Up, 0, {12, 20}, {}}});
        recorder.Close();
        EXPECT_EQ(recorder.WriteError(), "");
    }
    auto back = ReadInputTimeline(path);
    ASSERT_EQ(back.size(), 3u) << testing::ReadFile(path);
    EXPECT_EQ(back[0].frame, 30u);
    EXPECT_EQ(back[1].input.text, "ab");
    EXPECT_EQ(back[2].input.kind, Kind::Up);
}

TEST(InputRecorder, AFileThatCannotBeWrittenGivesAClosedRecorder) {
    testing::TempDir tmp;
    InputRecorder recorder((tmp / "no-such-folder" / "session.txt").string());
    EXPECT_FALSE(recorder.IsOpen());
    recorder.Write({1, {Kind::Key, 0, {}, "Tab"}});  // harmless
}

}  // namespace
}  // namespace slidekit::platform
