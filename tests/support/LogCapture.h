/*
 * Keeps a memory sink attached to the process-wide log console while the object lives, so a test
 * can read back what was logged in that time.
 */
#pragma once
// Captures the log console for the length of a test.
#include <memory>

#include "platform/LogConsole.h"
#include "platform/headless/LogSinks.h"

namespace slidekit::testing {

class LogCapture {
public:
    LogCapture() : sink(std::make_shared<platform::MemorySink>()) {
        auto& console = platform::LogConsole::Instance();
        console.SetEnabled(true);
        console.AddSink(sink);
    }
    // Detaches this sink only; the console stays enabled.
    ~LogCapture() { platform::LogConsole::Instance().RemoveSink(sink); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    platform::MemorySink& operator*() { return *sink; }
    platform::MemorySink* operator->() { return sink.get(); }

private:
    std::shared_ptr<platform::MemorySink> sink;
};

}  // namespace slidekit::testing
