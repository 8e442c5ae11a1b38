#pragma once
// The call log of the simulated SDKs: one JSON line per call an SDK receives and
// per event it raises ({"frame":N,"sdk":"ads","call":"...","unit":"...","args":{...}}),
// written to the file `slidekit run --sdk-log PATH` names. Thread-safe: SDK
// events happen on worker threads. Without a file nothing is written.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace slidekit::platform {

using SdkArg = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string>;
using SdkArgs = std::vector<std::pair<std::string, SdkArg>>;

class SdkCallLog {
public:
    static SdkCallLog& Instance();

    // Starts writing to `path` (truncated); throws std::runtime_error naming the
    // file when it cannot be opened.
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const;

    void Write(std::string_view sdk, std::string_view call, std::string_view unit, const SdkArgs& args = {});

    // The frame number stamped on lines; the game runner installs the host's.
    void SetFrameSource(std::function<std::uint64_t()> source);

    // The first failure to write the file since Open, or empty (kept after Close).
    std::string WriteError() const;

    // Every line written since Open, also kept in memory (tests read them).
    std::vector<std::string> Lines() const;

private:
    SdkCallLog() = default;
    mutable std::mutex lock;  // guards file, lines and frameSource
    std::function<std::uint64_t()> frameSource;
    std::FILE* file = nullptr;
    std::string writeError;
    std::vector<std::string> lines;
    bool keep = false;
};

}  // namespace slidekit::platform
