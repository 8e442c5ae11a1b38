/*
 * Writes audio events to a file as lines of JSON, flushing after each one and keeping only the
 * first error. Without an open file, Write and Close do nothing.
 */
#include "platform/audio/AudioLogFile.h"
#include "platform/NumberChars.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

namespace slidekit::platform {

AudioLogFile::AudioLogFile(const std::string& path) : file(std::fopen(path.c_str(), "w")) {}

AudioLogFile::~AudioLogFile() { Close(); }

namespace {
// The float as the shortest decimal that reads back as it (0.3f is 0.3, not 0.30000001192092896).
double Shortest(float value) {
    char text[32];
    // One byte is held back for the terminator that strtod needs.
    auto end = slidekit::platform::ToChars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}
}  // namespace

std::string AudioLogFile::Line(const AudioEvent& event) {
    static const char* const kinds[] = {"play", "stop", "volume"};
    // The ordered type prints keys in the order they are added.
    nlohmann::ordered_json line;
    line["frame"] = event.frame;
    // Indexed by the enum's number, so this list has to follow the order of AudioEvent::Kind.
    line["event"] = kinds[static_cast<int>(event.kind)];
    line["channel"] = event.channel >= 0 ? nlohmann::ordered_json(event.channel) : nlohmann::ordered_json();
    line["clip"] = event.clip;
    line["volume"] = Shortest(event.volume);
    if (event.kind == AudioEvent::Kind::Stop) line["reason"] = event.reason;
    // Invalid UTF-8 in a clip name is replaced instead of making dump throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AudioLogFile::Write(const AudioEvent& event) {
    if (!file) return;
    std::string text = Line(event) + "\n";
    if ((std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) && writeError.empty())
        writeError = std::strerror(errno);
}

// A second call does nothing, so the destructor may follow an explicit Close.
void AudioLogFile::Close() {
    if (!file) return;
    if (std::fclose(file) != 0 && writeError.empty()) writeError = std::strerror(errno);
    file = nullptr;
}

}  // namespace slidekit::platform
