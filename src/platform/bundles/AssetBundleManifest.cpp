/*
 * Keeps a bundle list with its dependencies and content hashes, answers lookups on it, and
 * computes such hashes from bundle contents. FromJson checks the text entry by entry, rejects
 * dependency cycles through FindCycle, and only then builds the manifest. The constructor fills
 * two indexes over the list, one by full name and one by base name, and the name lookups go
 * through them. ContentHasher is fed with AddEntry in a fixed order and closed with one Finish,
 * giving a Hash128 that can be compared with a listed one.
 */
#include "platform/bundles/AssetBundleManifest.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace slidekit::platform {

// The high half of each byte comes first, so 58 (0x3a) becomes "3a", which Parse turns back into
// 58. Bundle cache files are named by this text, so changing it orphans the files already cached.
std::string Hash128::ToString() const {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (auto b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Accepts upper-case digits too, although ToString writes lower case. Thirty-two zeros parse
// successfully, but the result fails IsValid.
std::optional<Hash128> Hash128::Parse(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    Hash128 hash;
    for (size_t i = 0; i < 16; ++i) {
        int high = value(text[2 * i]), low = value(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Both digits are 0 to 15, so the largest pair, "ff", gives 15 * 16 + 15 = 255 and fits
        // the byte.
        hash.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return hash;
}

bool Hash128::IsValid() const {
    return std::any_of(bytes.begin(), bytes.end(), [](auto b) { return b != 0; });
}

namespace {

// Cuts at the first dot: "ui.hd" gives "ui" and "a.b.c" gives "a". Without a dot, find returns
// npos and substr keeps the whole name.
std::string BaseOf(const std::string& name) { return name.substr(0, name.find('.')); }

}  // namespace

AssetBundleManifest::AssetBundleManifest(std::vector<Entry> list)
    : EngineObject("AssetBundleManifest"), entries(std::move(list)) {
    // Walks `entries`, not `list`, which has been moved from by now. The index stores positions,
    // so the order of `entries` must not change afterwards.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        indexByName.emplace(entries[i].name, i);  // the first of a repeated name wins, as a scan would
        if (entries[i].name.find('.') != std::string::npos) editionsByBase[BaseOf(entries[i].name)].push_back(entries[i].name);
    }
}

// Builds a graph of entry positions, then searches it depth first. A dependency that matches no
// entry adds no edge, so it can't be part of a cycle. An edition that depends on its own base name
// is a cycle of one: "ui.hd" needing "ui" yields {"ui.hd", "ui.hd"}.
std::optional<std::vector<std::string>> AssetBundleManifest::FindCycle(const std::vector<Entry>& entries) {
    std::unordered_map<std::string, std::size_t> index;
    std::unordered_map<std::string, std::vector<std::size_t>> editions;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        index.emplace(entries[i].name, i);
        if (entries[i].name.find('.') != std::string::npos) editions[BaseOf(entries[i].name)].push_back(i);
    }
    // next[i] holds the positions bundle i may lead to. Editions are looked up before the exact
    // name, so a plain "ui" listed beside "ui.hd" is not the target when both exist.
    std::vector<std::vector<std::size_t>> next(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (const auto& d : entries[i].dependencies) {
            // The loader maps any name of a bundle with variants to the preferred
            // edition, which the active variants decide at run time: any may be the one.
            if (auto e = editions.find(BaseOf(d)); e != editions.end())
                next[i].insert(next[i].end(), e->second.begin(), e->second.end());
            else if (auto it = index.find(d); it != index.end())
                next[i].push_back(it->second);
        }
    // Depth first without recursion (a chain may be thousands long): 0 unseen,
    // 1 on the current path, 2 finished.
    std::vector<int> mark(entries.size(), 0);
    std::vector<std::pair<std::size_t, std::size_t>> path;  // bundle, next dependency to look at
    for (std::size_t start = 0; start < entries.size(); ++start) {
        // A bundle finished from an earlier start has had everything below it searched, so
        // skipping it keeps the work linear in the edges.
        if (mark[start] != 0) continue;
        path.push_back({start, 0});
        mark[start] = 1;
        while (!path.empty()) {
            auto& [at, k] = path.back();
            if (k == next[at].size()) {
                mark[at] = 2;
                path.pop_back();
                continue;
            }
            // The position advances before the push below, because push_back may reallocate `path`
            // and leave `at` and `k` dangling. Neither is used after the push.
            const std::size_t to = next[at][k++];
            // Reaching a bundle on the current path closes a cycle. The path may begin before it:
            // with x, a, b on the path and b leading to a, the copy starts at a and gives {"a",
            // "b", "a"}, without x.
            if (mark[to] == 1) {
                std::vector<std::string> cycle;
                auto from = std::find_if(path.begin(), path.end(), [&](const auto& p) { return p.first == to; });
                for (auto it = from; it != path.end(); ++it) cycle.push_back(entries[it->first].name);
                cycle.push_back(entries[to].name);
                return cycle;
            }
            if (mark[to] == 0) {
                mark[to] = 1;
                path.push_back({to, 0});
            }
        }
    }
    return std::nullopt;
}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(std::string_view text, const std::string& where) {
    // Always throws, so the code after each call may rely on the check having passed.
    auto fail = [&](const std::string& reason) { throw std::runtime_error("bundle manifest '" + where + "': " + reason); };
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        fail(std::string("malformed JSON: ") + e.what());
    }
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array())
        fail("it must be an object with a \"bundles\" array");
    std::vector<Entry> entries;
    for (size_t i = 0; i < doc["bundles"].size(); ++i) {
        const auto& b = doc["bundles"][i];
        std::string at = "bundles[" + std::to_string(i) + "]";
        // The contains tests come before each b[...] because `b` is const, and nlohmann's const
        // operator[] has undefined behaviour for a missing key.
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) fail(at + " needs a \"name\" string");
        Entry entry{b["name"].get<std::string>(), {}, {}};
        if (b.contains("dependencies")) {
            if (!b["dependencies"].is_array()) fail(at + ".dependencies must be an array of names");
            for (const auto& d : b["dependencies"]) {
                if (!d.is_string()) fail(at + ".dependencies must be an array of names");
                entry.dependencies.push_back(d.get<std::string>());
            }
        }
        // The hash is optional: without it the entry keeps the zero hash. One that is present but
        // not a string takes the same error as bad digits.
        if (b.contains("hash")) {
            auto hash = b["hash"].is_string() ? Hash128::Parse(b["hash"].get<std::string>()) : std::nullopt;
            if (!hash) fail(at + ".hash must be 32 hex digits");
            entry.hash = *hash;
        }
        entries.push_back(std::move(entry));
    }
    // Runs once all entries are read, since a dependency may name a bundle listed later.
    if (auto cycle = FindCycle(entries)) {
        std::string text;
        for (const auto& name : *cycle) text += (text.empty() ? "" : " -> ") + name;
        fail("the dependencies form a cycle: " + text);
    }
    return std::make_shared<AssetBundleManifest>(std::move(entries));
}

// The ordered variant of json keeps the keys as written here, name first, where the plain one
// would sort them. An unknown hash is written as 32 zeros, which FromJson reads back as the same
// zero hash.
std::string AssetBundleManifest::ToJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& e : entries)
        list.push_back({{"name", e.name}, {"dependencies", e.dependencies}, {"hash", e.hash.ToString()}});
    nlohmann::ordered_json doc = {{"bundles", list}};
    return doc.dump(2) + "\n";
}

// The pointer leads into `entries`, so it is valid only while the manifest lives. Null means the
// exact name is not listed; a base name does not find its editions.
const AssetBundleManifest::Entry* AssetBundleManifest::Find(std::string_view bundle) const {
    auto it = indexByName.find(std::string(bundle));
    return it == indexByName.end() ? nullptr : &entries[it->second];
}

// Returns a reference even when nothing matches, hence the static empty list that outlives the
// call.
const std::vector<std::string>& AssetBundleManifest::GetEditions(std::string_view base) const {
    static const std::vector<std::string> none;
    auto it = editionsByBase.find(std::string(base));
    return it == editionsByBase.end() ? none : it->second;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundlesWithVariant() const {
    std::vector<std::string> names;
    for (const auto& e : entries)
        if (e.name.find('.') != std::string::npos) names.push_back(e.name);
    return names;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
    const Entry* e = Find(bundle);
    return e ? e->dependencies : std::vector<std::string>();
}

// If a needs b and c, and both need d, the result for a is b, c, d. A name the manifest doesn't
// list is still returned but leads no further, and a base name is not expanded to its editions as
// it is in FindCycle.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
    std::vector<std::string> all;
    // Starting with the bundle itself keeps it out of the result, even when a dependency leads
    // back to it.
    std::unordered_set<std::string_view> seen{bundle};
    auto add = [&](const std::string& name) {
        if (seen.insert(name).second) all.push_back(name);
    };
    if (const Entry* e = Find(bundle))
        for (const auto& d : e->dependencies) add(d);
    // Breadth first: `all` grows while it is walked (so views of its strings
    // would dangle; `seen` keeps views of the manifest's own strings).
    for (size_t i = 0; i < all.size(); ++i)
        if (const Entry* e = Find(all[i]))
            for (const auto& d : e->dependencies) add(d);
    return all;
}

// The zero hash for an unlisted bundle can be passed on to AssetBundleWebRequest::GetAssetBundle,
// which then treats the request as having no hash.
Hash128 AssetBundleManifest::GetAssetBundleHash(std::string_view bundle) const {
    const Entry* e = Find(bundle);
    return e ? e->hash : Hash128{};
}

ContentHasher::ContentHasher() : context(EVP_MD_CTX_new()) {
    if (!context || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context), EVP_md5(), nullptr) != 1)
        throw std::runtime_error("bundle content hash: the MD5 digest is not available");
}

ContentHasher::~ContentHasher() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context)); }

// The hash depends on the order of calls and on this exact byte layout. Changing either makes
// bundles mismatch the hashes already recorded for them.
void ContentHasher::AddEntry(std::string_view name, std::span<const std::uint8_t> bytes) {
    auto* ctx = static_cast<EVP_MD_CTX*>(context);
    std::uint8_t length[8];
    std::uint64_t size = bytes.size();
    // Lowest byte first whatever the machine's byte order: a size of 300 gives 44, 1, then six
    // zeros.
    for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(size >> (8 * i));
    // The terminating zero keeps "ab"+"c" apart from "a"+"bc".
    EVP_DigestUpdate(ctx, name.data(), name.size());
    EVP_DigestUpdate(ctx, "", 1);
    // The length ahead of the content marks where this entry ends and the next name begins.
    EVP_DigestUpdate(ctx, length, sizeof length);
    EVP_DigestUpdate(ctx, bytes.data(), bytes.size());
}

Hash128 ContentHasher::Finish() {
    Hash128 hash;
    unsigned int size = 0;
    // MD5 yields 16 bytes, exactly the size of Hash128::bytes. Finalizing ends the digest, so a
    // hasher serves for one hash and takes no entries afterwards.
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context), hash.bytes.data(), &size);
    return hash;
}

}  // namespace slidekit::platform
