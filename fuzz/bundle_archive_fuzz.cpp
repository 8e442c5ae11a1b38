// Bundles from a server or the update folder: an archive read whole (its entries
// decoded by every loader, its content hashed), or, when the first byte is below
// 16, the rest as one entry of a well-formed archive with the extension that byte
// picks. Entries inflate within small limits, so a bomb is an error, never the
// memory. Errors are std::runtime_error (the bundle and the entry named) or a
// decoder's std::exception of its own kind.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/ContentLimits.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/AssetBundleWriter.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/StoreAssets.h"

namespace {

using namespace slidekit::platform;

const char* const EXTENSIONS[] = {".txt", ".json", ".png", ".sprite", ".wav", ".ogg", ".flac", ".prefab",
                                  ".scene", ".manifest", ".asset", ".mp3", ".aiff", ".bytes", ".anim", ""};

void ReadAll(AssetBundle& bundle) {
    for (const auto& name : std::vector<std::string>(bundle.GetAllAssetNames())) {
        for (const auto& type : {AssetType::Any(), AssetType::Of<TextAsset>()}) {
            try {
                bundle.LoadAsset(name, type);
            } catch (const std::exception&) {
            }
        }
    }
    try {
        bundle.ContentHash();
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool limited = [] {
        auto& limits = ContentLimits::Current();
        limits.bundleEntryBytes = 4 * ContentLimits::MiB;
        limits.bundleBytes = 16 * ContentLimits::MiB;
        return true;
    }();
    (void)limited;
    std::vector<std::uint8_t> archive;
    if (size > 0 && data[0] < 16) {
        AssetBundleWriter writer;
        writer.Add(std::string("Assets/Fuzz/entry") + EXTENSIONS[data[0]],
                   std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        // The writer writes files; one per fuzzing process, rewritten each run.
        static const std::string path =
            (std::filesystem::temp_directory_path() / ("bundle_archive_fuzz-" + std::to_string(::getpid()))).string();
        writer.Write(path);
        auto bundle = AssetBundle::LoadFromFile(path);
        if (bundle) ReadAll(*bundle);
    } else {
        archive.assign(data, data + size);
        auto bundle = AssetBundle::LoadFromMemory(std::move(archive), "fuzz");
        if (bundle) ReadAll(*bundle);
    }
    SceneManager::Instance().Reset();
    return 0;
}
