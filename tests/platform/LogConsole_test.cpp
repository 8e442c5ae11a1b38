/*
 * Checks the logging path from message text to sink output. FormatText and StripColorTags are
 * tested as plain functions, and the other tests send records through the shared LogConsole or
 * straight into a TerminalSink. A record keeps its colour tags until a sink decides whether to
 * strip them, keep them or turn them into ANSI codes. The console is one instance for the whole
 * process, so a test that changes its switch, frame source or sinks puts them back before it ends.
 */
#include "platform/LogConsole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/headless/LogSinks.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

TEST(FormatText, FillsNumberedPlaceholdersTheWayTheMessagesExpect) {
    // Numbers depend on the argument's own type. The float 16777216 turns to exponent form while
    // the much larger double 123456789012345 keeps plain digits, so a LogArg must not widen floats
    // to double. The 64-bit case is 2^53 + 1 in size, which a double cannot hold, so integers must
    // not pass through one either.
    struct Case {
        const char* format;
        std::vector<LogArg> args;
        const char* expected;
    } cases[] = {
        {"paused:{0} ", {true}, "paused:True "},
        {"{0}", {false}, "False"},
        {"{1}{0}{1}", {"a", "b"}, "bab"},
        {"{0}", {1.0f}, "1"},
        {"{0}", {2.5}, "2.5"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {0.1}, "0.1"},
        {"{0}", {-3.0}, "-3"},
        {"{0}", {1e20}, "1E+20"},
        {"{0}", {0.00001}, "1E-05"},
        {"{0}", {0.0001}, "0.0001"},
        {"{0}", {123456789012345.0}, "123456789012345"},
        {"{0}", {16777216.0f}, "1.6777216E+07"},
        {"{0}", {std::int64_t{-9007199254740993}}, "-9007199254740993"},
        {"{0}", {nullptr}, ""},
        {"{{0}} {0}", {7}, "{0} 7"},
        {"{2} {x} {", {1}, "{2} {x} {"},  // nothing to fill: left as written
        {"{0:F2}", {5}, "5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(c.format, std::span<const LogArg>(c.args)), c.expected) << c.format;
}

TEST(StripColorTags, RemovesRichTextTagsOnly) {
    EXPECT_EQ(StripColorTags("<color=blue>LoadModule=>X</color>"), "LoadModule=>X");
    EXPECT_EQ(StripColorTags("a < b > c <color=red>d</color>"), "a < b > c d");
}

TEST(LogConsole, GlobalSwitchSilencesEverySink) {
    testing::LogCapture log;
    auto& console = LogConsole::Instance();
    console.SetEnabled(false);
    console.Info("hidden");
    console.Error("hidden");
    console.SetEnabled(true);
    console.Warning("shown");
    EXPECT_EQ(log->Messages(), std::vector<std::string>{"shown"});
}

TEST(LogSinks, FileAndJsonLinesKeepEveryRecord) {
    testing::TempDir dir;
    auto plain = std::make_shared<FileSink>((dir / "log.txt").string(), false);
    auto raw = std::make_shared<FileSink>((dir / "raw.txt").string(), true);
    auto json = std::make_shared<JsonLinesSink>((dir / "log.jsonl").string());
    auto& console = LogConsole::Instance();
    for (auto s : std::vector<std::shared_ptr<ILogSink>>{plain, raw, json}) console.AddSink(s);
    console.SetFrameSource([] { return std::uint64_t{42}; });
    console.Info("<color=blue>start \"x\"</color>");
    console.Warning("careful");
    // The sinks and the frame source would otherwise stay in the shared console and affect later
    // tests.
    console.SetFrameSource(nullptr);
    for (auto s : std::vector<std::shared_ptr<ILogSink>>{plain, raw, json}) console.RemoveSink(s);

    // The three sinks are still held by this test when the files are read, so records must reach
    // the disk without waiting for a sink's destructor.
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(dir / "log.txt"), "start \"x\"\nwarning: careful\n");
    EXPECT_EQ(read(dir / "raw.txt"), "<color=blue>start \"x\"</color>\ncareful\n");
    EXPECT_EQ(read(dir / "log.jsonl"),
              "{\"frame\":42,\"level\":\"info\",\"message\":\"<color=blue>start \\\"x\\\"</color>\"}\n"
              "{\"frame\":42,\"level\":\"warning\",\"message\":\"careful\"}\n");
}

TEST(LogSinks, TerminalRendersTagsAsAnsiOnlyWhenAskedTo) {
    EXPECT_EQ(TerminalSink::RenderAnsi("<color=blue>x</color>"), "\x1b[34mx\x1b[0m");
    testing::TempDir dir;
    auto path = (dir / "term.txt").string();
    // With raw set the message passes through untouched and gets no level prefix. Without it the
    // prefix appears, and colour decides whether tags become ANSI codes or vanish.
    for (auto [raw, colour, expected] : {std::tuple{true, false, "<color=red>e</color>\n"},
                                         std::tuple{false, false, "error: e\n"},
                                         std::tuple{false, true, "\x1b[31merror:\x1b[0m \x1b[31me\x1b[0m\n"}}) {
        // Mode "w" empties the file, so each case reads back only its own line.
        std::FILE* f = std::fopen(path.c_str(), "w");
        TerminalSink sink(f, raw, colour);
        sink.Write({LogLevel::Error, 1, "<color=red>e</color>"});
        std::fclose(f);
        std::ifstream in(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
    }
}

}  // namespace
}  // namespace slidekit::platform
