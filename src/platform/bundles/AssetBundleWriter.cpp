/*
 * Collects named byte strings in memory and turns them into a zip archive or a content hash. Add
 * fixes the order that both Hash and Write follow, so adding the same entries in another order
 * changes the result. Write hands libzip pointers into the stored entries, and the archive is only
 * produced when zip_close runs.
 */
#include "platform/bundles/AssetBundleWriter.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <zip.h>

namespace slidekit::platform {

namespace fs = std::filesystem;

void AssetBundleWriter::Add(std::string entryName, std::string bytes) {
    if (std::any_of(entries.begin(), entries.end(), [&](auto& e) { return e.first == entryName; }))
        throw std::invalid_argument("bundle entry '" + entryName + "' is added twice");
    entries.emplace_back(std::move(entryName), std::move(bytes));
}

Hash128 AssetBundleWriter::Hash() const {
    ContentHasher hasher;
    for (const auto& [name, bytes] : entries)
        hasher.AddEntry(name, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    return hasher.Finish();
}

void AssetBundleWriter::Write(const std::string& path) const {
    auto fail = [&](const std::string& reason) {
        throw std::runtime_error("cannot write the bundle '" + path + "': " + reason);
    };
    std::error_code ec;
    // The error code is ignored on purpose: if the folder is missing, opening the archive fails
    // next and reports the reason.
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        std::string reason = zip_error_strerror(&e);
        zip_error_fini(&e);
        fail(reason);
    }
    for (const auto& [name, bytes] : entries) {
        // The buffers stay alive until zip_close has written them.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The text belongs to the archive, so it is copied before zip_discard frees it. A
            // source that was not added still belongs to this code and must be freed; after a
            // successful zip_file_add the archive owns it.
            std::string reason = zip_strerror(archive);
            if (source) zip_source_free(source);
            zip_discard(archive);
            fail(reason);
        }
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 0, 0);
    }
    // An archive with no entries is never written by libzip; a bundle may be empty.
    if (entries.empty()) {
        zip_discard(archive);
        // Only the first four bytes are given; the language sets the other 18 to zero.
        static const unsigned char emptyZip[22] = {0x50, 0x4b, 0x05, 0x06};
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(emptyZip, 1, sizeof emptyZip, out) != sizeof emptyZip) {
            if (out) std::fclose(out);
            fail("the file cannot be written");
        }
        // Buffered bytes may reach the disk only on closing, so a failure can first show up here.
        if (std::fclose(out) != 0) fail("the file cannot be written");
        return;
    }
    if (zip_close(archive) != 0) {
        std::string reason = zip_strerror(archive);
        // A failed zip_close leaves the archive open, so it has to be discarded.
        zip_discard(archive);
        fail(reason);
    }
}

void AssetBundleWriter::WriteManifestBundle(const AssetBundleManifest& manifest, const std::string& path) {
    AssetBundleWriter writer;
    writer.Add("AssetBundleManifest.manifest", manifest.ToJson());
    writer.Write(path);
}

}  // namespace slidekit::platform
