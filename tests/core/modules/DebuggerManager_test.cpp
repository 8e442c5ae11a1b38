/*
 * Checks which log calls DebuggerManager lets through to its sink and how it words them. Each
 * check builds a fresh manager with a sink and a level mask, makes the calls and compares the
 * captured records with an expected list. The mask is tested first by kind and colour, then the
 * message is formatted and wrapped in a colour tag where the call has one. A sink that discards,
 * or no sink at all, yields no records even under a full mask.
 */
#include "core/modules/DebuggerManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/LogCapture.h"

namespace slidekit::core {
namespace {

using platform::LogLevel;

// The defaulted comparison covers both level and text, which lets EXPECT_EQ compare whole lists,
// order included.
struct Written {
    LogLevel level;
    std::string message;
    bool operator==(const Written&) const = default;
};

// The default sink is evaluated at each call, so every run gets its own ConsoleDebugger. The
// records are copied into plain values before the capture goes out of scope.
std::vector<Written> Captured(std::int32_t mask, const std::function<void(DebuggerManager&)>& call,
                         std::shared_ptr<IDebugger> sink = std::make_shared<ConsoleDebugger>()) {
    testing::LogCapture log;
    DebuggerManager manager;
    manager.SetDebugger(std::move(sink));
    manager.SetLevel(mask);
    call(manager);
    std::vector<Written> out;
    for (const auto& r : log->Records()) out.push_back({r.level, r.message});
    return out;
}

TEST(DebuggerManager, MaskDecidesWhatReachesTheConsole) {
    using namespace DebugLevel;
    const auto info = [](std::string m) { return std::vector<Written>{{LogLevel::Info, std::move(m)}}; };
    const std::vector<Written> nothing;
    // The coloured shortcuts need two bits, their own colour and Normal: LogG fails under Green
    // alone, and LogR fails under Normal without Red. Log with a colour name needs only Normal, so
    // "black" passes without a colour bit. Warnings and errors depend on their own bits and carry
    // no colour tag.
    struct Case {
        const char* what;
        std::int32_t mask;
        std::function<void(DebuggerManager&)> call;
        std::vector<Written> expected;
    } cases[] = {
        {"LogG under All", All, [](auto& m) { m.LogG("x"); }, info("<color=green>x</color>")},
        {"LogG needs Normal too", Green, [](auto& m) { m.LogG("x"); }, nothing},
        {"LogR without Red", Normal | Warning, [](auto& m) { m.LogR("x"); }, nothing},
        {"Log under Normal|Warning", Normal | Warning, [](auto& m) { m.Log("x", "black"); },
         info("<color=black>x</color>")},
        {"LogWarning under Normal|Warning", Normal | Warning, [](auto& m) { m.LogWarning("w"); },
         {{LogLevel::Warning, "w"}}},
        {"LogError without Error", Normal | Warning, [](auto& m) { m.LogError("e"); }, nothing},
        {"LogError alone", Error, [](auto& m) { m.LogError("e"); }, {{LogLevel::Error, "e"}}},
        {"LogFormat is white", All, [](auto& m) { m.LogFormat("n={0}", {7}); }, info("<color=white>n=7</color>")},
        {"LogFormatY", Yellow | Normal, [](auto& m) { m.LogFormatY("{0}/{1}", {true, 2.5}); },
         info("<color=yellow>True/2.5</color>")},
        {"LogFormatB without Blue", Normal, [](auto& m) { m.LogFormatB("{0}", {1}); }, nothing},
        {"LogWarningFormat has no tag", Warning, [](auto& m) { m.LogWarningFormat("w{0}", {1}); },
         {{LogLevel::Warning, "w1"}}},
        {"None silences errors", None, [](auto& m) { m.LogError("e"); }, nothing},
        {"None silences warnings", None, [](auto& m) { m.LogWarning("w"); }, nothing},
    };
    for (const auto& c : cases) EXPECT_EQ(Captured(c.mask, c.call), c.expected) << c.what;
}

TEST(DebuggerManager, FormatPlaceholdersInTheTemplateSurviveTheColourWrapping) {
    // The colour template is built first with the format text unchanged, then filled.
    auto out = Captured(DebugLevel::All, [](auto& m) { m.LogFormat("{0}-{1}", "red", {"a", "b"}); });
    // Wrapping first gives "<color=red>{0}-{1}</color>", and filling that with a and b gives the
    // expected line. The wrapping step must therefore leave the placeholders alone.
    EXPECT_EQ(out, (std::vector<Written>{{LogLevel::Info, "<color=red>a-b</color>"}}));
}

TEST(DebuggerManager, EmptyDebuggerAndNoSinkDropEverything) {
    auto everything = [](DebuggerManager& m) {
        m.Log("x", "red");
        m.LogG("x");
        m.LogWarning("x");
        m.LogError("x");
        m.LogFormat("{0}", {1});
        m.LogErrorFormat("{0}", {1});
    };
    // The mask is All in both runs, so the silence comes from the sink and not from the level. The
    // null has to be passed explicitly, because leaving the argument out would select a
    // ConsoleDebugger.
    EXPECT_TRUE(Captured(DebugLevel::All, everything, std::make_shared<EmptyDebugger>()).empty());
    EXPECT_TRUE(Captured(DebugLevel::All, everything, nullptr).empty());
}

}  // namespace
}  // namespace slidekit::core
