/*
 * Turns each SDK call into one line of JSON, held in memory and, when a path was given, also
 * written to a file. Open starts a fresh record and Close ends it; in between, Write stamps a
 * frame number and stores the line. One mutex covers the shared state.
 */
#include "platform/SdkCallLog.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>


namespace slidekit::platform {

SdkCallLog& SdkCallLog::Instance() {
    static SdkCallLog log;
    return log;
}

void SdkCallLog::Open(const std::string& path) {
    std::lock_guard guard(lock);
    if (file) std::fclose(file);
    file = nullptr;
    writeError.clear();
    lines.clear();
    keep = true;
    if (path.empty()) return;  // in memory only
    file = std::fopen(path.c_str(), "w");
    if (!file) throw std::runtime_error("--sdk-log: cannot open '" + path + "' for writing");
}

void SdkCallLog::Close() {
    std::lock_guard guard(lock);
    if (file) std::fclose(file);
    file = nullptr;
    keep = false;
    lines.clear();
}

bool SdkCallLog::IsOpen() const {
    std::lock_guard guard(lock);
    return keep;
}

// Takes the lock twice, to check keep and read the frame, then to store the line, so the JSON is
// built without holding up other threads. The frame source runs under the lock and must not call
// back into this log.
void SdkCallLog::Write(std::string_view sdk, std::string_view call, std::string_view unit, const SdkArgs& args) {
    std::uint64_t frame = 0;
    {
        std::lock_guard guard(lock);
        if (!keep) return;
        if (frameSource) frame = frameSource();
    }
    nlohmann::ordered_json line;
    line["frame"] = frame;
    line["sdk"] = std::string(sdk);
    line["call"] = std::string(call);
    line["unit"] = std::string(unit);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, value] : args)
        std::visit([&, &name = name](const auto& v) { out[name] = v; }, value);
    line["args"] = out;
    // Invalid UTF-8 is replaced here; the default handler would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard guard(lock);
    // Close may have run while the line was being built; the line is then dropped.
    if (!keep) return;
    lines.push_back(text);
    // Only the first failure's text is kept, and later lines are still tried.
    if (file && (std::fputs(text.c_str(), file) == EOF || std::fputc('\n', file) == EOF || std::fflush(file) == EOF) &&
        writeError.empty())
        writeError = std::strerror(errno);
}

std::string SdkCallLog::WriteError() const {
    std::lock_guard guard(lock);
    return writeError;
}

void SdkCallLog::SetFrameSource(std::function<std::uint64_t()> source) {
    std::lock_guard guard(lock);
    frameSource = std::move(source);
}

std::vector<std::string> SdkCallLog::Lines() const {
    std::lock_guard guard(lock);
    return lines;
}

}  // namespace slidekit::platform
