// The download record ("download.txt" in the update folder, one "path=version" line
// per file): any file content reads without a fault. (Writing it back is left to the
// unit tests: each write is flushed to disk, too slow to fuzz.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ApplicationInfo.h"
#include "resources/bundles/Versions.h"

namespace {
std::filesystem::path& DataFolder() {
    static std::filesystem::path folder = [] {
        // In memory where the machine has it: every input is a file written and read.
        std::error_code ec;
        std::string pattern = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm/slidekit-fuzz-XXXXXX"
                                                                            : "/tmp/slidekit-fuzz-XXXXXX";
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using slidekit::resources::Versions;
    slidekit::platform::ApplicationInfo::Current().persistentDataPath = DataFolder().string();
    std::filesystem::create_directories(Versions::UpdateFolder());
    {
        std::ofstream(Versions::FilePath(), std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    }
    Versions::Reset();
    // The first line's path, if it has one, is found with some version.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string first = text.substr(0, text.find('\n'));
    auto equals = first.find('=');
    auto found = Versions::Get(equals == std::string::npos ? "levels.pack" : first.substr(0, equals));
    if (equals != std::string::npos && equals > 0 && first.find('\r') == std::string::npos && !found) std::abort();
    return 0;
}
