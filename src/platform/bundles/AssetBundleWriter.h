#pragma once
// Writes asset bundles: one zip archive per bundle, entries in the order added,
// with fixed timestamps so that the same content gives the same file and hash.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bundles/AssetBundleManifest.h"

namespace slidekit::platform {

class AssetBundleWriter {
public:
    // An entry name used twice is a std::invalid_argument naming it.
    void Add(std::string entryName, std::string bytes);
    // The content hash of what was added (the hash AssetBundle::ContentHash gives).
    Hash128 Hash() const;
    // Writes the archive to `path`, replacing a file there; throws
    // std::runtime_error naming the file on failure.
    void Write(const std::string& path) const;

    // The manifest bundle: one entry "AssetBundleManifest.manifest".
    static void WriteManifestBundle(const AssetBundleManifest& manifest, const std::string& path);

private:
    std::vector<std::pair<std::string, std::string>> entries;
};

}  // namespace slidekit::platform
